#include "ToolPalette.h"
#include "CanvasShape.h"
#include "Images.h"
#include "Numbers.h"
#include "Surface.h"
#include "ToolEnvironment.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The ink the artwork draws its strokes and outlines in (resources/artwork).
const QColor kArtInk(0x26, 0x2b, 0x35);

double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// 1 for the same colour, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The artwork's ink where it stands out from the tool column's background; on a dark palette
// or theme the palette's button text, which the theme makes readable there (white when even
// that is not).
QColor IconInk(const QPalette& palette) {
    const QColor back = palette.color(QPalette::Window);
    if (Contrast(kArtInk, back) >= 3) return kArtInk;
    const QColor text = palette.color(QPalette::ButtonText);
    return Contrast(text, back) >= 3 ? text : QColor(Qt::white);
}

// `share` of the way from a to b.
QColor Blend(const QColor& a, const QColor& b, double share) {
    const auto mix = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The picture with the artwork's ink in another colour, every pixel keeping its coverage.
QImage Inked(QImage image, const QColor& ink) {
    if (ink == kArtInk || image.isNull()) return image;
    image.convertTo(QImage::Format_ARGB32);
    const QRgb to = ink.rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            if (std::abs(qRed(c) - kArtInk.red()) <= 24 &&
                std::abs(qGreen(c) - kArtInk.green()) <= 24 &&
                std::abs(qBlue(c) - kArtInk.blue()) <= 24)
                line[x] = to | (c & ~RGB_MASK);
        }
    }
    return image;
}

QImage ToolPicture(int index, const QString& layer, int scale) {
    return ReadImageAs(QString(":/icons/tool%1%2%3.png")
                           .arg(index, 2, 10, QChar('0'))
                           .arg(layer, scale == 1 ? QString() : QStringLiteral("@2x")),
                       "png");
}
} // namespace

// The window's palette: the tool column's own follows it only after the window has seen a
// change of it.
const QPalette& ToolPalette::Palette() const {
    return m_bar.window()->palette();
}

ToolPalette::ToolPalette(ToolEnvironment& env, QToolBar& bar, std::array<QAction*, 23>& buttons,
                         std::function<void(int)> click)
    : m_env(env), m_bar(bar), m_buttons(buttons) {
    static const char* const tips[] = {
        "선그리기",  "점선그리기", "사각형그리기", "원그리기", "채워진 사각형",
        "채워진 원", "글씨 쓰기",  "지우기",       "공원",     "관공서",
        "다리",      "버스정류소", "병원",         "공항",     "산",
        "상가",      "역",         "주택",         "학교"};
    // A fixed palette: no handle, no overflow menu, nothing to drag out of the tool column.
    m_bar.setMovable(false);
    m_bar.setFloatable(false);
    m_bar.setOrientation(Qt::Vertical);
    m_bar.setContentsMargins(0, 0, 0, 0);
    m_bar.layout()->setContentsMargins(0, 0, 0, 0);
    m_bar.layout()->setSpacing(0);
    auto* grid = new QWidget(&m_bar);
    grid->setObjectName("tbrTool_grid");
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool buttons show which tool is armed, one at most (Tool_Show).
    auto* tools = new QActionGroup(&m_bar);
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 1; i <= 22; ++i) {
        auto* action = new QAction(&m_bar);
        if (i <= 8) {
            action->setCheckable(true);
            tools->addAction(action);
            QObject::connect(action, &QAction::toggled, &m_bar,
                             [this](bool armed) { Armed_Look(armed); });
        }
        auto* button = new QToolButton(grid);
        if (i <= 19) {
            const QString tip = QString::fromUtf8(tips[i - 1]);
            // The tools' icons are made by Icon_Ink below, in an ink that shows on the palette;
            // the stamps keep their own colours.
            if (i > 8)
                action->setIcon(
                    ReadPngIcon(QString(":/icons/tool%1.png").arg(i, 2, 10, QChar('0'))));
            action->setToolTip(tip);
            action->setText(tip);
            button->setAccessibleName(tip);
        }
        QObject::connect(action, &QAction::triggered, &m_bar, [click, i] { click(i); });
        m_buttons[i] = action;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 24);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QString("tbrTool_%1").arg(i));
        layout->addWidget(button, (i - 1) / 2, (i - 1) % 2);
    }
    // The tools' icons before the palette is measured: a button without its icon is measured
    // by its text, which would lay out Korean glyphs that the palette never shows.
    Icon_Ink();
    grid->setFixedSize(layout->sizeHint());
    m_bar.addWidget(grid);
    m_bar.show();
}

void ToolPalette::Choose(int Index) {
    ToolChoice& t = m_env.Choice();
    m_env.Map_Changed();
    t.CurButton = Narrow16(Index);
    t.IsArmed = true;
    m_env.Canvas().DrawWidth = 1;
    m_env.EraserPointer().SetVisible(false);
    m_env.Eraser_Timer(false);
    if (Index >= 1 && Index <= 6) {
        t.CurTool = std::uint8_t(Index);
        m_env.Canvas_Cursor(Qt::CrossCursor);
    } else if (Index == 7) {
        t.CurTool = 7;
    } else if (Index == 8) {
        t.CurTool = 8;
        m_env.Eraser_Timer(true);
    } else if (Index >= 9 && Index <= 19) {
        t.CurTool = 0;
        m_env.Canvas_Cursor(Qt::ArrowCursor);
    }
}

void ToolPalette::Disarm() {
    ToolChoice& t = m_env.Choice();
    t.CurTool = 0;
    t.IsArmed = false;
    m_env.EraserPointer().SetVisible(false);
    m_env.Eraser_Timer(false);
    m_env.Canvas_Cursor(Qt::ArrowCursor);
}

void ToolPalette::Show(bool typing) {
    // A one-shot tool after its figure draws nothing more: released like no tool at all. The
    // text tool stays pressed while its box is open.
    const ToolChoice& t = m_env.Choice();
    const int pressed =
        t.CurTool >= 1 && t.CurTool <= 8 && (t.IsArmed || (t.CurTool == 7 && typing)) ? t.CurTool
                                                                                      : 0;
    for (int i = 1; i <= 8; ++i)
        m_buttons[i]->setChecked(i == pressed);
}

void ToolPalette::Armed_Look(bool armed) {
    // The style's own checked look is faint on an auto-raised button: the armed tool gets a
    // pressed look of its own, a fill of the selection colour over the column's background and
    // a frame in the selection colour. The sheet is set when a tool is first armed: until then
    // the buttons look the same without it, and the sheet style's polish and paint of every
    // button would cost the start-up about a tenth of its work.
    auto* grid = m_bar.findChild<QWidget*>("tbrTool_grid");
    if (!grid || (!armed && grid->styleSheet().isEmpty())) return;
    const QPalette& p = Palette();
    const QColor back = p.color(QPalette::Window);
    const QColor mark = p.color(QPalette::Highlight);
    const QColor ink = IconInk(p);
    // As much of the selection colour as keeps the icon's strokes readable on it.
    QColor fill = back;
    for (double share = 0.45; share > 0; share -= 0.05) {
        fill = Blend(back, mark, share);
        if (Contrast(ink, fill) >= 4.5) break;
    }
    const QString sheet =
        QStringLiteral("QToolButton:checked { border: 1px solid %1; border-radius: 3px;"
                       " background: %2; }")
            .arg(mark.name(), fill.name());
    if (grid->styleSheet() != sheet) grid->setStyleSheet(sheet);
}

void ToolPalette::Icon_Ink() {
    if (!m_buttons[1]) return;
    Armed_Look(false);
    const QColor ink = IconInk(Palette());
    for (int i : {1, 2, 3, 4, 7, 8}) {
        QIcon icon;
        for (const int scale : {1, 2}) {
            QImage image = Inked(ToolPicture(i, QString(), scale), ink);
            if (image.isNull()) continue;
            image.setDevicePixelRatio(scale);
            icon.addPixmap(QPixmap::fromImage(image));
        }
        m_buttons[i]->setIcon(icon);
    }
    Icon_Fill();
}

void ToolPalette::Icon_Fill() {
    const QColor fill = m_env.FillColor();
    const QColor ink = IconInk(Palette());
    for (int i : {5, 6}) {
        QIcon icon;
        for (const int scale : {1, 2}) {
            QImage image = ToolPicture(i, QStringLiteral("_fill"), scale);
            const QImage outline = Inked(ToolPicture(i, QString(), scale), ink);
            if (image.isNull() || outline.isNull()) continue;
            // The inside in the fill colour, then the outline over it.
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), fill);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(0, 0, outline);
            p.end();
            image.setDevicePixelRatio(scale);
            icon.addPixmap(QPixmap::fromImage(image));
        }
        m_buttons[i]->setIcon(icon);
    }
}

// The tool palette: choosing tools and placing stamps.
#include "Colors.h"
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Images.h"
#include "Numbers.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "Yield.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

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

void FrmMap::Toolbar_Create() {
    static const char* const tips[] = {
        "선그리기",  "점선그리기", "사각형그리기", "원그리기", "채워진 사각형",
        "채워진 원", "글씨 쓰기",  "지우기",       "공원",     "관공서",
        "다리",      "버스정류소", "병원",         "공항",     "산",
        "상가",      "역",         "주택",         "학교"};
    // A fixed palette: no handle, no overflow menu, nothing to drag out of the tool column.
    tbrTool->setMovable(false);
    tbrTool->setFloatable(false);
    tbrTool->setOrientation(Qt::Vertical);
    tbrTool->setContentsMargins(0, 0, 0, 0);
    tbrTool->layout()->setContentsMargins(0, 0, 0, 0);
    tbrTool->layout()->setSpacing(0);
    auto* grid = new QWidget(tbrTool);
    grid->setObjectName("tbrTool_grid");
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool buttons show which tool is armed, one at most (Tool_Show).
    auto* tools = new QActionGroup(tbrTool);
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 1; i <= 22; ++i) {
        auto* action = new QAction(tbrTool);
        if (i <= 8) {
            action->setCheckable(true);
            tools->addAction(action);
            connect(action, &QAction::toggled, this, &FrmMap::Armed_Look);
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
        connect(action, &QAction::triggered, this, [this, i] { tbrTool_ButtonClick(i); });
        tbrButton[i] = action;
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
    connect(picBack, &Swatch::ColorChanged, this, &FrmMap::Icon_Fill);
    Icon_Ink();
    grid->setFixedSize(layout->sizeHint());
    tbrTool->addWidget(grid);
    tbrTool->show();
    // Escape leaves the tool (the text box keeps the key for itself, to drop its text).
    auto* disarm = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(disarm, &QShortcut::activated, this, &FrmMap::Tool_Disarm);
}

void FrmMap::Armed_Look(bool armed) {
    // The style's own checked look is faint on an auto-raised button: the armed tool gets a
    // pressed look of its own, a fill of the selection colour over the column's background and
    // a frame in the selection colour. The sheet is set when a tool is first armed: until then
    // the buttons look the same without it, and the sheet style's polish and paint of every
    // button would cost the start-up about a tenth of its work.
    auto* grid = tbrTool ? tbrTool->findChild<QWidget*>("tbrTool_grid") : nullptr;
    if (!grid || (!armed && grid->styleSheet().isEmpty())) return;
    const QPalette& p = palette();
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

void FrmMap::Icon_Ink() {
    if (!tbrButton[1]) return;
    Armed_Look(false);
    const QColor ink = IconInk(palette());
    for (int i : {1, 2, 3, 4, 7, 8}) {
        QIcon icon;
        for (const int scale : {1, 2}) {
            QImage image = Inked(ToolPicture(i, QString(), scale), ink);
            if (image.isNull()) continue;
            image.setDevicePixelRatio(scale);
            icon.addPixmap(QPixmap::fromImage(image));
        }
        tbrButton[i]->setIcon(icon);
    }
    Icon_Fill();
}

void FrmMap::Icon_Fill() {
    const QColor fill = ToQColor(picBack->BackColor());
    const QColor ink = IconInk(palette());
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
        tbrButton[i]->setIcon(icon);
    }
}

void FrmMap::tbrTool_ButtonClick(int Index) {
    const bool ok = ErrorConvention([&] {
        Document().SetChanged(true);
        m_state->CurButton = Narrow16(Index);
        HideHandles();
        m_state->SelPicIndex = 0;
        m_state->IsArmed = true;
        Picture1->Draw().DrawWidth = 1;
        shpPointer->SetVisible(false);
        Timer1->stop();

        if (Index >= 1 && Index <= 6) {
            m_state->CurTool = std::uint8_t(Index);
            Picture1->setCursor(Qt::CrossCursor);
        } else if (Index == 7) {
            m_state->CurTool = 7;
            Picture1_MouseDown(1, 0, Picture1->ScaleWidth() / 2, Picture1->ScaleHeight() / 2);
        } else if (Index == 8) {
            m_state->CurTool = 8;
            Timer1->start();
        } else if (Index >= 9 && Index <= 19) {
            Edit_Begin();
            m_state->CurTool = 0;
            Picture1->setCursor(Qt::ArrowCursor);
            Document().CurSeq = Increment16(Document().CurSeq);
            Document().CurPicIndex = Increment16(Document().CurPicIndex);
            const int n = Document().CurPicIndex;
            ItemBox& box = Picture2->Load(n);
            box.Move(Picture1->ScaleWidth() / 2, Picture1->ScaleHeight() / 2);
            box.show();
            box.BringToFront();
            DoEvents();

            // Whatever ran during the yield, the box is looked up again by its number.
            ItemBox& placed = (*Picture2)(n);
            placed.SetResPicture(Index + 1000);
            // A new record: nothing kept from a pressed item (its width) travels into the row.
            static_cast<MapRecord&>(*Document().MapData) = StampRecord(
                Document().CurSeq, Narrow16(Index), placed.x(), placed.y(),
                placed.x() + placed.width(), placed.y() + placed.height(), picFore->BackColor(),
                picBack->BackColor(), Document().CurPicIndex);
            Elem_Insert();
        }
    });
    if (Index >= 9 && Index <= 19) Edit_End();
    if (!ok) Document().SetPasted(false);
    Tool_Show();
}

void FrmMap::Tool_Disarm() {
    // An open text box keeps its Escape (the text is dropped); the tool stays.
    if (Text1->isVisible()) return;
    Stroke_Cancel();
    m_state->CurTool = 0;
    m_state->IsArmed = false;
    shpPointer->SetVisible(false);
    Timer1->stop();
    Picture1->setCursor(Qt::ArrowCursor);
    Tool_Show();
}

void FrmMap::Tool_Show() {
    // A one-shot tool after its figure draws nothing more: released like no tool at all. The
    // text tool stays pressed while its box is open.
    const bool typing = m_state->CurTool == 7 && Text1->isVisible();
    const int pressed =
        m_state->CurTool >= 1 && m_state->CurTool <= 8 && (m_state->IsArmed || typing)
            ? m_state->CurTool
            : 0;
    for (int i = 1; i <= 8; ++i)
        tbrButton[i]->setChecked(i == pressed);
}

void FrmMap::Elem_Insert() {
    Document().MapData->Insert_NewValue();
}

// The window's controls at their places (layout twips / 15 = pixels) and their wiring.
#include "DialogService.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "HelpWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QValidator>

#include <algorithm>
#include <utility>

#include "Colors.h"

namespace {
// A text item is one line: line breaks, tabs and other control characters that a paste or an
// input method brings become spaces (a CR LF pair one space).
class OneLine : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        QString line;
        line.reserve(input.size());
        int at = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') {
                if (i < pos) --at;
                continue;
            }
            const bool breaks = c.category() == QChar::Other_Control ||
                                c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
            line += breaks ? QChar(u' ') : c;
        }
        input = line;
        pos = at;
        return Acceptable;
    }
};
} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    // The characters the store holds, no more: a longer text would be refused at the commit.
    setMaxLength(MStringMaxLength);
    setValidator(new OneLine(this));
    connect(this, &QLineEdit::textChanged, this, &TextBox::Fit);
}

void TextBox::Placed() {
    m_placed = size();
    Fit();
}

void TextBox::Fit() {
    if (m_placed.isEmpty()) return;
    const QFontMetrics fm = fontMetrics();
    const int at = cursorPosition();
    const QString shown = text().left(at) + m_preedit + text().mid(at);
    // What QLineEdit needs to show a line without scrolling it: the glyphs' overhang, the caret,
    // its own margin of 2 on either side and the text margins.
    const QMargins tm = textMargins();
    const int width = fm.horizontalAdvance(shown) + std::max(0, -fm.minLeftBearing()) +
                      std::max(0, -fm.minRightBearing()) + 1 + 2 * 2 + tm.left() + tm.right();
    int w = std::max(m_placed.width(), width);
    // Beyond the canvas's right edge nothing shows: the box scrolls its text from there on.
    if (parentWidget()) w = std::min(w, std::max(m_placed.width(), parentWidget()->width() - x()));
    const int h = std::max(m_placed.height(), minimumSizeHint().height());
    if (QSize(w, h) != size()) resize(w, h);
}

void TextBox::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) Fit();
}

void TextBox::Finish() {
    if (!m_preedit.isEmpty()) {
        // The platform's commit hands the composition to the focused box (ibus's does) and
        // resets the input method; without one, or if it kept the composition, the box takes
        // it itself.
        if (hasFocus()) QGuiApplication::inputMethod()->commit();
        if (!m_preedit.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(m_preedit);
            QCoreApplication::sendEvent(this, &commit);
            QGuiApplication::inputMethod()->reset();
        }
    }
    // A composition that ended just now, by this commit or by the one of the focus change that
    // is leaving the box: its copy may follow.
    if (!m_ended.isEmpty()) m_echo = std::exchange(m_ended, QString());
}

void TextBox::inputMethodEvent(QInputMethodEvent* e) {
    const bool commitOnly = e->preeditString().isEmpty() && e->replacementLength() == 0;
    if (!m_echo.isEmpty()) {
        // The committed composition once more, before anything new was typed: not typing.
        if (commitOnly && e->commitString() == m_echo) {
            m_echo.clear();
            e->accept();
            return;
        }
        if (!e->preeditString().isEmpty()) m_echo.clear();
    }
    // The composition shown committed as it stands, with nothing after it: the end a reset or
    // a focus change gives it (an engine ending it by itself hides it first).
    m_ended = commitOnly && !m_preedit.isEmpty() && e->commitString() == m_preedit ? m_preedit
                                                                                   : QString();
    m_preedit = e->preeditString();
    QLineEdit::inputMethodEvent(e);
    Fit();
}

bool TextBox::event(QEvent* e) {
    // Escape is the box's own (it drops the text), not the window's (which leaves the tool).
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    // A key that reaches the box is new typing: no copy of an old composition comes after it.
    m_echo.clear();
    m_ended.clear();
    const int code = KeyCode(e->key());
    if (code) emit KeyDown(code, ShiftCode(e->modifiers()));
    // Enter and Escape end the typing; the text box itself does nothing with them.
    if (code != 13 && code != 27) QLineEdit::keyPressEvent(e);
}

void TextBox::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    // A thin dotted frame marks where the text goes, in a grey that stands out from the box's
    // own background; it is not part of the text item.
    QPainter p(this);
    const bool light = palette().color(QPalette::Base).lightness() >= 128;
    p.setPen(QPen(light ? QColor(80, 80, 80) : QColor(210, 210, 210), 0, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Only a move of the focus to another widget commits; a deactivated window (a dialog, the
    // user switching windows) does not.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        Finish();
        emit LostFocus();
    }
}

void TextBox::showEvent(QShowEvent* e) {
    QLineEdit::showEvent(e);
    emit VisibleChanged(true);
}

void TextBox::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    m_preedit.clear();
    emit VisibleChanged(false);
}

// ---------------------------------------------------------------------------------------------

FrmMap::FrmMap(DialogService* dialogs)
    // On top from the first show: changing the hint later must not re-create the window.
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowStaysOnTopHint),
      m_state(std::make_unique<State>()) {
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtDialogService>(this);
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;
    m_previousDialogs = DialogService::Current();
    DialogService::SetCurrent(m_dialogs);
    Layout_Create();
    Toolbar_Create();
    Events_Connect();
}

FrmMap::~FrmMap() {
    qApp->removeEventFilter(this);
    if (DialogService::Current() == m_dialogs) DialogService::SetCurrent(m_previousDialogs);
    // A window destroyed without its shut-down (a test, a failed start) still releases the files.
    MapRs.reset();
    if (!m_state->unloaded) {
        Document().MapData.reset();
        CloseDB(MapDb);
    }
}

MsgResult FrmMap::Msg(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                      std::optional<MsgResult> defaultButton) {
    return m_dialogs->MsgBox({text, title, buttons, icon, defaultButton, std::nullopt});
}

void FrmMap::Layout_Create() {
    setWindowTitle(QStringLiteral("Plandra"));
    setFixedSize(561, 387);
    setObjectName("FrmMap");

    Picture1 = new CanvasBox(this, QSize(490, 325));
    Picture1->setObjectName("Picture1");
    Picture1->move(1, 2);
    Picture2 = &Picture1->Items();

    Text1 = new TextBox(Picture1);
    Text1->setObjectName("Text1");
    Text1->setAttribute(Qt::WA_InputMethodEnabled, true);
    Text1->setFrame(false);
    Text1->setGeometry(-200, -200, 100, 20);
    Text1->hide();

    shpDot.Init(Picture1, QRect(0, 0, 5, 5), QColor(0, 0, 128), QColor(0, 0, 128));
    shpPointer = Picture1->AddShape(QRect(435, 331, 12, 12), Qt::white, Qt::black);

    // Tool column.
    SSPanel_[0] = new SSPanel(this, QString(), QRect(493, 2, 66, 325));
    SSPanel_[1] = new SSPanel(this, QStringLiteral("도구메뉴"), QRect(495, 4, 62, 18));
    tbrTool = new QToolBar(this);
    tbrTool->setObjectName("tbrTool");
    tbrTool->setGeometry(495, 24, 62, 266);
    // Filled from a palette: a style sheet would put these widgets under the costly sheet style.
    const auto line = [this](QRect r, QColor c) {
        auto* f = new QFrame(this);
        f->setGeometry(r);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, c);
        f->setPalette(p);
        f->setAutoFillBackground(true);
        return f;
    };
    Line1 = line(QRect(496, 292, 61, 1), QColor(128, 128, 128)); // the sheet's "grey"
    Line2 = line(QRect(496, 293, 61, 1), Qt::white);
    picFore = new Swatch(this);
    picFore->setObjectName("picFore");
    picFore->setGeometry(502, 299, 22, 21);
    picFore->SetBackColor(0);
    picFore->setToolTip(QStringLiteral("전경색"));
    picFore->setAccessibleName(QStringLiteral("전경색"));
    picBack = new Swatch(this);
    picBack->setObjectName("picBack");
    picBack->setGeometry(530, 299, 22, 22);
    picBack->SetBackColor(16777215);
    picBack->setToolTip(QStringLiteral("배경색"));
    picBack->setAccessibleName(QStringLiteral("배경색"));

    // Font strip.
    SSPanel_[2] = new SSPanel(this, QString(), QRect(1, 329, 490, 29));
    SSPanel_[3] = new SSPanel(this, QString(), QRect(493, 329, 66, 29));
    SSPanel_[4] = new SSPanel(this, QStringLiteral("글꼴"), QRect(3, 332, 34, 23));
    SSPanel_[5] = new SSPanel(this, QStringLiteral("유형"), QRect(150, 332, 34, 23));
    SSPanel_[6] = new SSPanel(this, QStringLiteral("글꼴크기"), QRect(278, 332, 52, 23));
    SSPanel_[7] = new SSPanel(this, QString(), QRect(1, 360, 166, 27));
    const std::array<QRect, 3> comboRects{QRect(38, 332, 109, 23), QRect(185, 332, 90, 23),
                                          QRect(331, 332, 58, 23)};
    const std::array<const char*, 3> comboNames{"글꼴", "유형", "글꼴크기"};
    for (int i = 0; i < 3; ++i) {
        Combo1[i] = new DropList(this);
        Combo1[i]->setObjectName(QString("Combo1_%1").arg(i));
        Combo1[i]->setGeometry(comboRects[i]);
        Combo1[i]->setAccessibleName(QString::fromUtf8(comboNames[i]));
        Combo1[i]->setMaxVisibleItems(20);
    }
    Combo1[2]->setEditable(true);
    Label1 = new QLabel(QStringLiteral("선 굵기 :"), this);
    Label1->setGeometry(393, 335, 52, 17);
    txtinput = new QLineEdit(QStringLiteral("1"), this);
    txtinput->setObjectName("txtinput");
    txtinput->setGeometry(446, 332, 34, 23);
    txtinput->setAccessibleName(QStringLiteral("선 굵기"));
    Label1->setBuddy(txtinput);

    // Bottom row.
    Label2 = new QLabel(QStringLiteral("[ 글,그림  삭제:Delete ]"), SSPanel_[7]);
    Label2->setGeometry(2, 5, 162, 17);
    Label2->setAlignment(Qt::AlignCenter);
    QFont bold(SubstituteFamily(QStringLiteral("굴림")), 9);
    bold.setBold(true);
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, int left,
                      int width) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(left, 361, width, 25);
        b->setFont(bold);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    };
    button(btnCopy, "btnCopy", QStringLiteral("복 사"), 169, 67);
    button(btnPaste, "btnPaste", QStringLiteral("붙이기"), 237, 64);
    button(btnPrint, "btnPrint", QStringLiteral("미리보기"), 302, 64);
    button(btnClear, "btnClear", QStringLiteral("화면소거"), 366, 64);
    button(btnSave, "btnSave", QStringLiteral("저 장"), 431, 64);
    button(btnExit, "btnExit", QStringLiteral("닫 기"), 496, 64);

    Timer1 = new QTimer(this);
    // The pointer follows enter and leave events; the timer only backs them up, once a frame.
    Timer1->setInterval(16);

    Edit_Create();
}

void FrmMap::Events_Connect() {
    // The caption names the picture a save wrote, as the exit prompt and the launcher do.
    connect(&m_document, &MapDocument::saved, this,
            [this] { Caption_Set(Document().MapFile); });
    connect(Picture1, &CanvasBox::MouseDown, this, &FrmMap::Picture1_MouseDown);
    connect(Picture1, &CanvasBox::MouseMove, this, &FrmMap::Picture1_MouseMove);
    connect(Picture1, &CanvasBox::MouseUp, this, &FrmMap::Picture1_MouseUp);
    connect(Picture1, &CanvasBox::Click, this, &FrmMap::Picture1_Click);
    connect(Picture1, &CanvasBox::PointerEnter, this, &FrmMap::Timer1_Timer);
    connect(Picture1, &CanvasBox::PointerLeave, this, &FrmMap::Timer1_Timer);
    connect(Picture2, &ItemBoxArray::MouseDown, this, &FrmMap::Picture2_MouseDown);
    connect(Picture2, &ItemBoxArray::MouseMove, this, &FrmMap::Picture2_MouseMove);
    connect(Picture2, &ItemBoxArray::MouseUp, this, &FrmMap::Picture2_MouseUp);
    connect(Picture2, &ItemBoxArray::KeyDown, this, &FrmMap::Picture2_KeyDown);
    connect(Picture2, &ItemBoxArray::Unloading, this, &FrmMap::Item_Unloading);
    connect(Picture2, &ItemBoxArray::DblClick, this, &FrmMap::Picture2_DblClick);
    connect(Text1, &TextBox::KeyDown, this, &FrmMap::Text1_KeyDown);
    connect(Text1, &TextBox::LostFocus, this, &FrmMap::Text1_LostFocus);
    // The clicks that commit the text are watched only while it is typed: every event of the
    // program would pass the filter otherwise, tens of thousands while a large map is built.
    connect(Text1, &TextBox::VisibleChanged, this, [this](bool visible) {
        if (visible)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    });
    for (int i = 0; i < 3; ++i)
        connect(Combo1[i], &QComboBox::currentIndexChanged, this, [this, i] { Combo1_Click(i); });
    connect(Combo1[2], &QComboBox::editTextChanged, this, [this] { Combo1_Click(2); });
    connect(txtinput, &QLineEdit::textChanged, this, &FrmMap::txtinput_Change);
    connect(picFore, &Swatch::Click, this, &FrmMap::picFore_Click);
    connect(picBack, &Swatch::Click, this, &FrmMap::picBack_Click);
    connect(btnCopy, &QPushButton::clicked, this, &FrmMap::btnCopy_Click);
    connect(btnPaste, &QPushButton::clicked, this, &FrmMap::btnPaste_Click);
    connect(btnPrint, &QPushButton::clicked, this, &FrmMap::btnPrint_Click);
    connect(btnClear, &QPushButton::clicked, this, &FrmMap::btnClear_Click);
    connect(btnSave, &QPushButton::clicked, this, &FrmMap::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &FrmMap::btnExit_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmMap::Timer1_Timer);
}

void FrmMap::closeEvent(QCloseEvent* e) {
    // The close box and 닫 기 take the text being typed along, as any other click does.
    Text1_Commit();
    if (m_state->help) m_state->help->close();
    Form_Unload();
    // The unload is never cancelled.
    e->accept();
}

void FrmMap::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    // A theme switched while the editor runs: the tool icons follow it.
    if (e->type() == QEvent::PaletteChange) Icon_Ink();
}

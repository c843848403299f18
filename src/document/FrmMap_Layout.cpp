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
#include <QPalette>

#include <algorithm>
#include <utility>

#include "Colors.h"
#include "Pen.h"
#include "ToolPalette.h"

// Builds the editor window, wires it and takes it down again. The constructor settles which dialog
// service is in use, then creates the controls, the pen and the tool bar, and connects the signals
// last, so the values set while building reach no handler. That order matters: the pen is given
// picFore, picBack and txtinput by reference, and those pointers are set only in Layout_Create.
// Closing the window commits the text being typed and then unloads; the destructor puts the
// earlier dialog service back and releases the map files if no unload has done so.
FrmMap::FrmMap(DialogService* dialogs)
    // On top from the first show: changing the hint later must not re-create the window.
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowStaysOnTopHint),
      m_state(std::make_unique<State>()) {
    // A null argument makes the window create and own its service. One passed in is only borrowed,
    // and must outlive the window because Msg goes on using it.
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtDialogService>(this);
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;
    // Read before SetCurrent replaces it; afterwards Current() would give this window's own
    // service and the destructor would have nothing to restore.
    m_previousDialogs = DialogService::Current();
    DialogService::SetCurrent(m_dialogs);
    Layout_Create();
    m_pen = std::make_unique<Pen>(static_cast<ToolEnvironment&>(*this), *m_dialogs, *picFore,
                                  *picBack, *txtinput);
    Toolbar_Create();
    Events_Connect();
}

FrmMap::~FrmMap() {
    // The window can be destroyed while Text1 is still visible and the filter installed. Removing
    // a filter that is not installed does nothing.
    qApp->removeEventFilter(this);
    // If another service has been made current since, it stays.
    if (DialogService::Current() == m_dialogs) DialogService::SetCurrent(m_previousDialogs);
    // A window destroyed without its shut-down (a test, a failed start) still releases the files.
    MapRs.reset();
    if (!m_state->unloaded) {
        // MapData is dropped before MapDb is closed, so it does not outlive its database.
        Document().MapData.reset();
        CloseDB(MapDb);
    }
}

// Asks the window's own m_dialogs rather than DialogService::Current(), so a service made current
// later does not receive these messages.
MsgResult FrmMap::Msg(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                      std::optional<MsgResult> defaultButton) {
    return m_dialogs->MsgBox({text, title, buttons, icon, defaultButton, std::nullopt});
}

// The parent deletes these controls, so the members are plain pointers. A sibling made later lies
// above the earlier ones, so each panel is made before the controls over it: SSPanel_[2] starts at
// top 329 and is 29 high, and would cover the lists at top 332 if it came after them.
void FrmMap::Layout_Create() {
    setWindowTitle(QStringLiteral("Plandra"));
    // The tool column ends at 493 + 66 = 559 and the bottom panel at 360 + 27 = 387. A control
    // placed beyond this size is cut off, as the user cannot enlarge the window.
    setFixedSize(561, 387);
    setObjectName("FrmMap");

    Picture1 = new CanvasBox(this, QSize(490, 325));
    Picture1->setObjectName("Picture1");
    Picture1->move(1, 2);
    Picture2 = &Picture1->Items();

    Text1 = new TextBox(Picture1);
    Text1->setObjectName("Text1");
    // Lets an input method compose text here, which Hangul typing needs.
    Text1->setAttribute(Qt::WA_InputMethodEnabled, true);
    Text1->setFrame(false);
    Text1->setGeometry(-200, -200, 100, 20);
    // An explicit hide keeps the box hidden when the window is shown; otherwise it would appear
    // along with its parents.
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
        // A child widget does not paint its Window colour by itself, and a QFrame without a frame
        // shape draws nothing, so the line would be invisible without this.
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
    // The index ties everything together: it picks the place and the name here, and Events_Connect
    // passes the same number to Combo1_Click.
    for (int i = 0; i < 3; ++i) {
        Combo1[i] = new DropList(this);
        Combo1[i]->setObjectName(QString("Combo1_%1").arg(i));
        Combo1[i]->setGeometry(comboRects[i]);
        Combo1[i]->setAccessibleName(QString::fromUtf8(comboNames[i]));
        Combo1[i]->setMaxVisibleItems(20);
    }
    // Only the size list takes typed text, hence its extra editTextChanged connection.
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
    // Counted from SSPanel_[7], its parent: 2, 5 here is 3, 365 in the window.
    Label2->setGeometry(2, 5, 162, 17);
    Label2->setAlignment(Qt::AlignCenter);
    QFont bold(SubstituteFamily(QStringLiteral("굴림")), 9);
    bold.setBold(true);
    // The button is stored through a reference to the member pointer. Top and height are the same
    // for the whole row; only left and width vary.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, int left,
                      int width) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(left, 361, width, 25);
        b->setFont(bold);
        b->setAutoDefault(false);
        // Tab reaches the button but a click does not focus it, so Text1 keeps the focus when one
        // is clicked. Committing on a click therefore relies on the event filter, not on
        // LostFocus.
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
    connect(&m_document, &MapDocument::saved, this, [this] { Caption_Set(Document().MapFile); });
    connect(Picture1, &CanvasBox::MouseDown, this, &FrmMap::Picture1_MouseDown);
    connect(Picture1, &CanvasBox::MouseMove, this, &FrmMap::Picture1_MouseMove);
    connect(Picture1, &CanvasBox::MouseUp, this, &FrmMap::Picture1_MouseUp);
    connect(Picture1, &CanvasBox::Click, this, &FrmMap::Picture1_Click);
    // Enter, leave and the timer share one handler, which is not told which of them called it.
    connect(Picture1, &CanvasBox::PointerEnter, this, &FrmMap::Timer1_Timer);
    connect(Picture1, &CanvasBox::PointerLeave, this, &FrmMap::Timer1_Timer);
    // Connected once to the array, not to each box, so boxes loaded or unloaded later need no
    // wiring here.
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
        // Installing the filter again only moves it to the front, so repeated shows do not make it
        // run twice and one hide removes it.
        if (visible)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    });
    // This signal also fires when code changes the selection, and when clearing a list drops the
    // index to -1. The index i is captured by value because the loop variable is gone by then.
    for (int i = 0; i < 3; ++i)
        connect(Combo1[i], &QComboBox::currentIndexChanged, this, [this, i] { Combo1_Click(i); });
    // Picking a size from the list can change both the index and the text, so Combo1_Click(2) may
    // run twice for one choice.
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

// The commit comes before the unload, while the map can still take the text. The help window is
// optional, hence the test on its pointer.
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
    // Qt sends ActivationChange on losing activation as well as on gaining it; isActiveWindow()
    // keeps only the gain. Form_Activate thus runs on each return to the window, not just the
    // first time.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    // A theme switched while the editor runs: the tool icons follow it.
    if (e->type() == QEvent::PaletteChange) Icon_Ink();
}

// The print preview window and its two buttons.
#include "FrmPreView.h"
#include "Fonts.h"

#include "ErrorConvention.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "SSPanel.h"
#include "ScreenPointer.h"
#include "Settings.h"
#include "Yield.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
// The settings section Form_Load reads when no sheet is given; the editor's print button writes
// MapPath into it.
const QString kPrint = QStringLiteral("인쇄");
} // namespace

// Builds the widgets only; the customer's data and the picture come with Form_Load, which has to
// run before the window is shown. dialogs may be null, and Msg then falls back to MsgBox.
FrmPreView::FrmPreView(QWidget* owner, std::optional<PreviewSheet> sheet, DialogService* dialogs)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_sheet(std::move(sheet)), m_dialogs(dialogs) {
    setObjectName("FrmPreView");
    setWindowTitle(QStringLiteral("인쇄 미리보기"));
    setFixedSize(585, 361);
    setFont(QFont(SubstituteFamily(QStringLiteral("굴림")), 9));

    picPreView = new QLabel(this);
    picPreView->setObjectName("picPreView");
    picPreView->setGeometry(4, 5, 488, 321);
    picPreView->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The picture is shown unscaled from its top left corner, so whatever exceeds the label is cut
    // off on screen. Printing takes m_picture, not the label's pixmap.
    picPreView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picPreView->setBackgroundRole(QPalette::Base);
    picPreView->setAutoFillBackground(true);

    auto button = [&](QPushButton*& b, SSPanel*& panel, const char* name, const QString& caption,
                      int top) {
        panel = new SSPanel(this, QString(), QRect(500, top, 82, 30));
        b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setGeometry(2, 2, 78, 27);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // start a print unintentionally.
        b->setAutoDefault(false);
    };
    button(btnPrint, SSPanel5, "btnPrint", QStringLiteral("인쇄(&P)"), 4);
    button(bntExit, SSPanel6, "bntExit", QStringLiteral("닫기(&X)"), 36);

    SSPanel7 = new SSPanel(this, QString(), QRect(4, 331, 576, 26));
    lblStatus = new QLabel(SSPanel7);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setGeometry(2, 6, 570, 12);

    connect(btnPrint, &QPushButton::clicked, this, &FrmPreView::btnPrint_Click);
    connect(bntExit, &QPushButton::clicked, this, &FrmPreView::bntExit_Click);
}

MsgResult FrmPreView::Msg(const QString& text, MsgButtons buttons, MsgIcon icon,
                          const QString& title) {
    if (m_dialogs)
        return m_dialogs->MsgBox({text, title, buttons, icon, std::nullopt, std::nullopt});
    return MsgBox(text, buttons, icon, title);
}

QString FrmPreView::StatusLine() const {
    return QStringLiteral("고객명 : ") + strCust + QStringLiteral("    전화번호 : ") + strPhone +
           QStringLiteral("    주  소 : ") + strAddr;
}

// A sheet, when given, is the sole source and the stored settings are not read; without one all
// four values come from the settings. On false, FrmPreView_Show drops the window without opening
// it.
bool FrmPreView::Form_Load() {
    const bool loaded = ErrorConvention([&] {
        // Integer division gives the position 209, 207.
        move(3135 / 15, 3105 / 15);
        if (m_sheet) {
            strCust = m_sheet->page.Cust;
            strPhone = m_sheet->page.Phone;
            strAddr = m_sheet->page.Addr;
            strMapPath = m_sheet->mapPath;
            m_picture = m_sheet->page.Picture;
            // Raised before the label is filled, so a null picture never gets as far as the print
            // button.
            if (m_picture.isNull()) RaiseError(ErrNo::InvalidPicture, strMapPath);
        } else {
            strCust = GetSetting(kPrint, QStringLiteral("Cust"));
            strPhone = GetSetting(kPrint, QStringLiteral("Phone"));
            strAddr = GetSetting(kPrint, QStringLiteral("Addr"));
            strMapPath = GetSetting(kPrint, QStringLiteral("MapPath"));
            // A preview without its picture would print a page without the map.
            if (strMapPath.isEmpty()) RaiseError(ErrNo::FileNotFound, strMapPath);
            m_picture = LoadPictureFile(strMapPath);
        }
        picPreView->setPixmap(QPixmap::fromImage(m_picture));
        lblStatus->setText(StatusLine());
    });
    // Ends the hourglass the editor's print button set, before the modal loop begins.
    SetScreenPointer(ScreenPointer::Default);
    return loaded;
}

void FrmPreView::btnPrint_Click() {
    const MsgResult answer = Msg(QStringLiteral("약도 정보를 출력하시겠습니까?"), MsgButtons::YesNo,
                                 MsgIcon::Question, QStringLiteral("약도 출력"));
    if (answer != MsgResult::Yes) return;

    lblStatus->setText(QStringLiteral("인쇄 중 입니다... 잠시만 기다려 주세요."));
    SetScreenPointer(ScreenPointer::Hourglass);
    // DoEvents would skip its work within 16 ms of the last yield, and the status text and
    // hourglass might not appear before printing blocks the window. User input stays excluded, so
    // a second click cannot start another print here.
    DoEventsNow();
    // Declared outside the lambda because the message after printing needs it. It holds a path
    // only when the page was saved as a PDF for want of a printer.
    std::optional<QString> pdf;
    const bool printed = ErrorConvention([&] {
        pdf = PrintPage_Print({strCust, strPhone, strAddr, m_picture},
                              PrintPage_PdfPathOf(strMapPath));
    });
    // Restored before either outcome is handled, so the PDF message does not appear under an
    // hourglass.
    SetScreenPointer(ScreenPointer::Default);
    if (!printed) {
        // Nothing was printed: the preview stays, ready for another try or for closing.
        lblStatus->setText(StatusLine());
        return;
    }
    if (pdf) Msg(QStringLiteral("프린터가 없어 약도를 PDF 파일로 저장했습니다:\n") + *pdf);
    lblStatus->setText(QString());
    // Ends exec() in FrmPreView_Show, so a successful print also closes the preview.
    accept();
}

void FrmPreView::bntExit_Click() {
    close();
}

// The preview lives on the stack: exec() blocks until it is accepted or closed, and the window is
// destroyed on return.
void FrmPreView_Show(QWidget* owner, std::optional<PreviewSheet> sheet, DialogService* dialogs) {
    FrmPreView preview(owner, std::move(sheet), dialogs);
    if (!preview.Form_Load()) return;
    preview.exec();
}

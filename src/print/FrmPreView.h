#pragma once
// The print preview: the map picture with the customer's details, and the page printer. Given
// a sheet (the editor's map as it is on screen, and its customer), it shows that; without one,
// the picture file and the details that section "인쇄" of the settings names.
#include "Dialogs.h"
#include "PrintPage.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QPushButton;
class SSPanel;

// What the preview shows and prints, and the map picture's own name, beside which a PDF written
// for want of a printer goes.
struct PreviewSheet {
    PageValues page;
    QString mapPath;
};

class FrmPreView : public QDialog {
    Q_OBJECT
public:
    // Messages go through the given service, else the one the program installed.
    explicit FrmPreView(QWidget* owner, std::optional<PreviewSheet> sheet = std::nullopt,
                        DialogService* dialogs = nullptr);

    // Takes the customer's details and the picture, from the sheet or from the settings; false
    // when that ended on a reported error.
    bool Form_Load();
    void btnPrint_Click();
    void bntExit_Click();

    QLabel* picPreView = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* bntExit = nullptr;
    QLabel* lblStatus = nullptr;
    SSPanel* SSPanel5 = nullptr;
    SSPanel* SSPanel6 = nullptr;
    SSPanel* SSPanel7 = nullptr;

    QString strCust, strPhone, strAddr;
    // The picture file, or for the editor's picture the name a save gives it; a PDF written
    // for want of a printer goes beside it.
    QString strMapPath;
    // The picture shown in picPreView, as it is printed.
    const QImage& Picture() const { return m_picture; }

private:
    MsgResult Msg(const QString& text, MsgButtons buttons = MsgButtons::OkOnly,
                  MsgIcon icon = MsgIcon::None, const QString& title = QStringLiteral("Plandra"));
    QString StatusLine() const;

    std::optional<PreviewSheet> m_sheet;
    DialogService* m_dialogs;
    QImage m_picture;
};

// Opens the print preview modally over its owner.
void FrmPreView_Show(QWidget* owner, std::optional<PreviewSheet> sheet = std::nullopt,
                     DialogService* dialogs = nullptr);

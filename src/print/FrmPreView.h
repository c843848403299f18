#pragma once
// The print preview: the map picture with the customer's details, and the page printer. Opened
// by the editor, it shows the editor's picture of the map on screen; without the editor as its
// owner, the picture file and the details that section "인쇄" of the settings names.
#include "Dialogs.h"
#include "PrintPage.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class SSPanel;

class FrmPreView : public QDialog {
    Q_OBJECT
public:
    explicit FrmPreView(QWidget* owner);

    // Takes the customer's details and the picture, from the editor or from the settings; false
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

    QWidget* m_owner;
    QImage m_picture;
};

// Opens the print preview modally over its owner.
void FrmPreView_Show(QWidget* owner);

#pragma once
// The timed notification popup: one line of text, closes itself after the given time and
// offers no way to close it early.
#include <QDialog>
#include <QTimer>

class QLabel;

class frmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBox(QWidget* owner);
    void InitForm(const QString& strMsg, long lTime);
    QLabel* pnlComment;
    QTimer* RunTimer;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

private:
    void RunTimer_Timer();
    bool m_closing = false;
};

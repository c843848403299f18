#include "frmMsgBox.h"
#include "Fonts.h"

#include <QCloseEvent>
#include <QLabel>

#include <algorithm>
#include <climits>

namespace {
// QFont's constructor takes whole points; the layout's size has a fraction.
QFont LayoutFont(bool bold) {
    QFont f(SubstituteFamily(QStringLiteral("굴림체")));
    f.setPointSizeF(9.75);
    f.setBold(bold);
    return f;
}
} // namespace

// No title bar: a window manager puts its minimise, maximise and close buttons on any title bar
// (openbox ignores a request to leave them out), and none of them may end the popup early. The
// raised panel is its border.
frmMsgBox::frmMsgBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
    setObjectName("frmMsgBox");
    setWindowTitle(QStringLiteral("Plandra"));
    setFixedSize(330, 29);
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(LayoutFont(false));

    pnlComment = new QLabel(this);
    pnlComment->setObjectName("pnlComment");
    pnlComment->setGeometry(0, 0, 331, 30);
    pnlComment->setAlignment(Qt::AlignCenter);
    pnlComment->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlComment->setAutoFillBackground(true);
    QPalette pp = pnlComment->palette();
    pp.setColor(QPalette::Window, QColor(192, 192, 255));
    pp.setColor(QPalette::WindowText, QColor(255, 0, 0));
    pnlComment->setPalette(pp);
    pnlComment->setFont(LayoutFont(true));

    RunTimer = new QTimer(this);
    RunTimer->setInterval(500);
    RunTimer->setSingleShot(true);
    connect(RunTimer, &QTimer::timeout, this, &frmMsgBox::RunTimer_Timer);
    RunTimer->start();
}

// Starting the running timer again discards the constructor's 500 ms: with 700 the popup ends 700
// ms after this call, not 1200.
void frmMsgBox::InitForm(const QString& strMsg, long lTime) {
    // A negative time would leave the timer stopped and the popup open for good.
    RunTimer->start(int(std::clamp<long>(lTime, 0, INT_MAX)));
    pnlComment->setText(strMsg);
}

void frmMsgBox::RunTimer_Timer() {
    // Set before done(), so that a close event from here on is accepted.
    m_closing = true;
    done(QDialog::Accepted);
}

// Not passed on to QDialog, whose handler would turn Escape into a reject.
void frmMsgBox::keyPressEvent(QKeyEvent*) {}

void frmMsgBox::closeEvent(QCloseEvent* e) {
    if (m_closing)
        e->accept();
    else
        e->ignore();
}

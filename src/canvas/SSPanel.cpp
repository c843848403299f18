/*
 * Sets up a raised frame with a centred child label inside it.
 */
#include "SSPanel.h"

SSPanel::SSPanel(QWidget* parent, const QString& caption, QRect geometry) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setGeometry(geometry);
    Caption = new QLabel(caption, this);
    Caption->setAlignment(Qt::AlignCenter);
    // Needs setGeometry() first: a 100 x 30 panel gives a 98 x 28 label at (1, 1).
    Caption->setGeometry(rect().adjusted(1, 1, -1, -1));
}

#pragma once
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>

// A 3D panel: a frame with an optional centred caption.
class SSPanel : public QFrame {
public:
    SSPanel(QWidget* parent, const QString& caption, QRect geometry);
    QLabel* Caption;
};

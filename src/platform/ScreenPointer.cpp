/*
 * Drives Qt's stack of override cursors as if it were a single setting.
 */
#include "ScreenPointer.h"

#include <QCursor>
#include <QGuiApplication>

void SetScreenPointer(ScreenPointer pointer) {
    if (pointer == ScreenPointer::Hourglass) {
        // Replacing the top entry keeps repeated hourglass calls from deepening the stack.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return;
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

/*
 * Processes pending events and restarts a shared timer afterwards, so that DoEvents returns at
 * once until 16 ms have passed.
 */
#include "Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
QElapsedTimer& LastYield() {
    static QElapsedTimer t;
    return t;
}
constexpr qint64 kFrameMs = 16;
} // namespace

void DoEventsNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    LastYield().start();
}

void DoEvents() {
    QElapsedTimer& t = LastYield();
    if (t.isValid() && t.elapsed() < kFrameMs) return;
    DoEventsNow();
}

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

// Measured: yielding at every call instead makes a later save of 500 items take 1.18x as long
// (its drawing of the items yields after each; interleaved A/B, 20 rounds, rounds' ratios
// 1.08-1.24 between quartiles); the open and the start-up do not change.
void DoEvents() {
    QElapsedTimer& t = LastYield();
    if (t.isValid() && t.elapsed() < kFrameMs) return;
    DoEventsNow();
}

#pragma once
// How a floor program reports its first frame to the start-up benchmark, as the benchmark
// editor does: a floor is complete at its first frame, so both moments are printed at once,
// from the event loop once the frame has gone out ("quit" in PLANDRA_BENCH_SHOWN then ends it).
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

inline void FloorReport_Shown(QObject* context) {
    QTimer::singleShot(0, context, [] {
        std::puts("shown");
        std::puts("complete");
        std::fflush(stdout);
        if (qgetenv("PLANDRA_BENCH_SHOWN") == "quit") QCoreApplication::quit();
    });
}

// Start-up and idle memory of the editor on a map of items, each beside the same figure of an
// empty Qt window program: process start to the window painted with the map drawn, and the
// resident memory once it is idle.
#include "BenchSupport.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {
QString Sibling(const char* name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QString EditorPath() {
    const QString p = qEnvironmentVariable("PLANDRA_EDITOR");
    return p.isEmpty() ? QCoreApplication::applicationDirPath() + "/../src/plandra" : p;
}

// Starts the program and waits for its "shown" line; returns the milliseconds it took.
double StartAndWaitShown(QProcess& p, const QString& program, const QString& mode,
                         const BenchMap* map) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLANDRA_BENCH_SHOWN", mode);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    if (map) {
        // As a launcher does: each run opens the untitled map again.
        SaveSetting("사용자", "MapVal", QString());
        env.insert("PLANDRA_APP_DIR", map->AppDir());
        env.insert("XDG_CONFIG_HOME", map->ConfigDir());
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        if (p.canReadLine() && p.readLine().startsWith("shown"))
            return double(t.nsecsElapsed()) / 1e6;
        p.waitForReadyRead(5);
        if (t.elapsed() > 20000) break;
    }
    return -1;
}

long ResidentKb(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void Run(benchmark::State& state, const QString& program, const BenchMap* map) {
    for (auto _ : state) {
        QProcess p;
        const double ms = StartAndWaitShown(p, program, "quit", map);
        if (ms < 0) state.SkipWithError("the program did not report its window");
        state.SetIterationTime(ms / 1000.0);
        p.waitForFinished(10000);
    }
}

void Memory(benchmark::State& state, const QString& program, const BenchMap* map) {
    long kb = 0;
    for (auto _ : state) {
        QProcess p;
        if (StartAndWaitShown(p, program, "stay", map) < 0) state.SkipWithError("no window");
        QThread::msleep(300); // idle
        kb = ResidentKb(p.processId());
        p.terminate();
        p.waitForFinished(10000);
        state.SetIterationTime(1e-3);
    }
    state.counters["rss_kb"] = double(kb);
}
} // namespace

static void BM_Startup_Editor200(benchmark::State& state) {
    BenchMap map(200);
    Run(state, EditorPath(), &map);
}
BENCHMARK(BM_Startup_Editor200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15);

static void BM_Startup_Floor(benchmark::State& state) {
    Run(state, Sibling("floor_window"), nullptr);
}
BENCHMARK(BM_Startup_Floor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15);

static void BM_Memory_Editor1000(benchmark::State& state) {
    BenchMap map(1000);
    Memory(state, EditorPath(), &map);
}
BENCHMARK(BM_Memory_Editor1000)->UseManualTime()->Iterations(1)->Repetitions(5);

static void BM_Memory_Floor(benchmark::State& state) {
    Memory(state, Sibling("floor_window"), nullptr);
}
BENCHMARK(BM_Memory_Floor)->UseManualTime()->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

// Start-up and idle memory of the editor, each beside the same figure of a floor program built
// by the same CMake: process start to the first painted window on an empty map beside a window
// with Korean text (floor_window korean); process start to the complete map painted on maps of
// 1,000, 10,000 and 30,000 items beside one widget that reads the same rows and paints them
// (floor_map); the resident and proportional memory once the editor is idle on maps of 1,000
// and 10,000 items beside the Korean window.
// The editor is plandra-bench-editor: the clerks' program with a reporter of those moments.
// With PLANDRA_EDITOR_B naming a second build's plandra-bench-editor, every editor figure is
// measured for it too ("EditorB"), interleaved with the first's: an A/B of one change in one run.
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
    return p.isEmpty() ? Sibling("plandra-bench-editor") : p;
}
QString EditorPathB() {
    return qEnvironmentVariable("PLANDRA_EDITOR_B");
}

// Starts the program and waits for its line `moment` ("shown": the first painted window,
// "complete": the map complete and painted); returns the milliseconds it took.
double StartAndWait(QProcess& p, const QString& program, const QStringList& args,
                    const QByteArray& moment, const QString& mode, const BenchMap* map) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLANDRA_BENCH_SHOWN", mode);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    if (map) {
        // As the launcher starts the editor: its values written first, each run on the untitled
        // map of customer 00001, with no map folder or customer details given.
        SaveSettings({{"환경설정", "OccurErr", "0"},
                      {"환경설정", "Plandra", "0"},
                      {"환경설정", "MapChange", "0"},
                      {"사용자", "Code", "00001"},
                      {"사용자", "MapVal", QString()},
                      {"경로설정", "Map경로", QString()},
                      {"경로설정", "DB서버", map->Conninfo()},
                      {"인쇄", "Cust", QString()},
                      {"인쇄", "Phone", QString()},
                      {"인쇄", "Addr", QString()}});
        env.insert("PLANDRA_APP_DIR", map->AppDir());
        env.insert("XDG_CONFIG_HOME", map->ConfigDir());
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        if (p.canReadLine() && p.readLine().trimmed() == moment)
            return double(t.nsecsElapsed()) / 1e6;
        p.waitForReadyRead(5);
        if (t.elapsed() > 20000) break;
    }
    return -1;
}

// A field of /proc/PID/FILE in kB ("VmRSS:" of status, "Pss:" of smaps_rollup).
long ProcKb(qint64 pid, const char* file, const QByteArray& field) {
    QFile f(QString("/proc/%1/%2").arg(pid).arg(file));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// The program under test: the editor on a map, or a floor program with its arguments.
struct Program {
    QString path;
    QStringList args;
    const BenchMap* map = nullptr;
};

// The first build when `path` is empty (its folder is known once the application runs).
Program Editor(const BenchMap& map, const QString& path) {
    return {path.isEmpty() ? EditorPath() : path, {}, &map};
}
Program EmptyFloor() {
    return {Sibling("floor_window"), {}, nullptr};
}
Program KoreanFloor() {
    return {Sibling("floor_window"), {QStringLiteral("korean")}, nullptr};
}
Program MapFloor(const BenchMap& map) {
    return {Sibling("floor_map"), {map.DbPath(), QStringLiteral(PLANDRA_STAMP_FOLDER)}, nullptr};
}

void Run(benchmark::State& state, const Program& program, const QByteArray& moment) {
    for (auto _ : state) {
        QProcess p;
        const double ms = StartAndWait(p, program.path, program.args, moment, "quit", program.map);
        if (ms < 0) state.SkipWithError("the program did not report its window");
        state.SetIterationTime(ms / 1000.0);
        if (!p.waitForFinished(10000)) p.kill();
    }
}

void Memory(benchmark::State& state, const Program& program) {
    long kb = 0, pss = 0;
    for (auto _ : state) {
        QProcess p;
        if (StartAndWait(p, program.path, program.args, "complete", "stay", program.map) < 0)
            state.SkipWithError("no window");
        QThread::msleep(300); // idle
        kb = ProcKb(p.processId(), "status", "VmRSS:");
        pss = ProcKb(p.processId(), "smaps_rollup", "Pss:");
        p.terminate();
        if (!p.waitForFinished(10000)) p.kill();
        state.SetIterationTime(1e-3);
    }
    state.counters["rss_kb"] = double(kb);
    state.counters["pss_kb"] = double(pss);
}

// A repetition count set on a benchmark overrides --benchmark_repetitions, so a count asked for
// (scripts/bench-ab) comes in PLANDRA_BENCH_REPETITIONS.
int Repetitions(int usual) {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("PLANDRA_BENCH_REPETITIONS", &ok);
    return ok && asked > 0 ? asked : usual;
}
// Each start-up figure is the median of single runs; the floors run in the same process.
void StartupRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions(20));
}
void MemoryRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(Repetitions(5));
}
} // namespace

// The editor's figures, for the editor build at `path`: named "Editor" or "EditorB".
void RegisterEditor(const char* name, const QString& path) {
    const auto startup = [path](const char* moment, int items) {
        return [path, moment, items](benchmark::State& state) {
            BenchMap map(items);
            Run(state, Editor(map, path), moment);
        };
    };
    const std::string n(name);
    benchmark::RegisterBenchmark(("BM_Startup_FirstFrame_" + n + "0").c_str(), startup("shown", 0))
        ->Apply(StartupRuns);
    for (int items : {1000, 10000, 30000})
        benchmark::RegisterBenchmark(("BM_Startup_Complete_" + n + std::to_string(items)).c_str(),
                                     startup("complete", items))
            ->Apply(StartupRuns);
    // The same on the office's server, over its socket and over TCP loopback.
    for (BenchEngine engine : {BenchEngine::Socket, BenchEngine::Tcp})
        for (int items : {1000, 10000})
            benchmark::RegisterBenchmark(("BM_Startup" + std::string(BenchEngineName(engine)) +
                                          "_Complete_" + n + std::to_string(items))
                                             .c_str(),
                                         [path, engine, items](benchmark::State& state) {
                                             BenchMap map(items, QStringLiteral("00001"), engine);
                                             if (!map.Error().isEmpty())
                                                 state.SkipWithError(
                                                     map.Error().toUtf8().constData());
                                             else
                                                 Run(state, Editor(map, path), "complete");
                                         })
                ->Apply(StartupRuns);
    for (int items : {1000, 10000})
        benchmark::RegisterBenchmark(("BM_Memory_" + n + std::to_string(items)).c_str(),
                                     [path, items](benchmark::State& state) {
                                         BenchMap map(items);
                                         Memory(state, Editor(map, path));
                                     })
            ->Apply(MemoryRuns);
}

static void BM_Startup_FloorEmpty(benchmark::State& state) {
    Run(state, EmptyFloor(), "shown");
}
BENCHMARK(BM_Startup_FloorEmpty)->Apply(StartupRuns);

static void BM_Startup_FloorKorean(benchmark::State& state) {
    Run(state, KoreanFloor(), "shown");
}
BENCHMARK(BM_Startup_FloorKorean)->Apply(StartupRuns);

static void BM_Memory_FloorEmpty(benchmark::State& state) {
    Memory(state, EmptyFloor());
}
BENCHMARK(BM_Memory_FloorEmpty)->Apply(MemoryRuns);

static void BM_Memory_FloorKorean(benchmark::State& state) {
    Memory(state, KoreanFloor());
}
BENCHMARK(BM_Memory_FloorKorean)->Apply(MemoryRuns);

// The one-widget floor of the complete map, on the same maps.
static void BM_Startup_FloorMap(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    Run(state, MapFloor(map), "complete");
}
BENCHMARK(BM_Startup_FloorMap)->Arg(1000)->Arg(10000)->Arg(30000)->Apply(StartupRuns);

int main(int argc, char** argv) {
    // The repetitions are interleaved at random, whatever the order of registration.
    RegisterEditor("Editor", QString());
    if (!EditorPathB().isEmpty()) RegisterEditor("EditorB", EditorPathB());
    return BenchMain(argc, argv);
}

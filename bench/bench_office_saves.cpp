// Editors of the office saving at once: WORKERS processes (default 20), each an editor's store of
// its own customer (its map of 500 items, its lock session, MapDb and the store's connection, as
// the editor opens them), all started together, each making SAVES saves' worth of store work
// (default 20): ten moves (Update_Value), every fourth save a box marked deleted, and the save's
// commit (Save_SetMark, purging the marked rows). Afterwards every customer's rows and pictures
// mark must be exactly what its last save wrote: a lost update fails the run.
//   bench_office_saves file|socket|tcp [WORKERS [SAVES]]
// prints one JSON object: each save's store time (moves and commit) as p50, p99 and max.
#include "BenchSupport.h"

#include "Dialogs.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "ScriptedDialogs.h"
#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerCustomer.h"
#include "clsMapInfo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kItems = 500;
constexpr int kMovesPerSave = 10;

using Rows = std::vector<MapPlace>;

// What one save of a worker does, chosen from the rows as they stand, the same for the worker
// that does it and for the check that follows it.
struct SavePlan {
    std::vector<MapPlace> moved;
    std::optional<std::int16_t> markedBox;
};

SavePlan Plan(const Rows& rows, int worker, int save) {
    SavePlan plan;
    for (int j = 0; j < kMovesPerSave && !rows.empty(); ++j) {
        MapPlace r = rows[std::size_t(save * 31 + j * 97 + worker * 13) % rows.size()];
        const int w = r.MRight - r.MLeft, h = r.MBottom - r.MTop;
        r.MLeft = (r.MLeft + 17 * save + j) % 460;
        r.MTop = (r.MTop + 11 * save + 3 * j) % 300;
        r.MRight = r.MLeft + w;
        r.MBottom = r.MTop + h;
        plan.moved.push_back(r);
    }
    if (save % 4 == 0 && !rows.empty())
        plan.markedBox = rows[std::size_t(save * 53 + worker) % rows.size()].MpicIndex;
    return plan;
}

// The rows after the save: moved, the marked box's rows gone with the purge.
void Apply(const SavePlan& plan, Rows& rows) {
    for (const MapPlace& m : plan.moved)
        for (MapPlace& r : rows)
            if (r.MSeq == m.MSeq) r = m;
    if (plan.markedBox)
        std::erase_if(rows, [&](const MapPlace& r) { return r.MpicIndex == *plan.markedBox; });
}

QByteArray Signature(int save) {
    return QCryptographicHash::hash(QByteArray::number(save), QCryptographicHash::Sha256).toHex();
}

Rows ReadRows(Database& db) {
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM MapInfo ORDER BY MSeq").arg(PlaceColumnList()));
    Rows rows;
    for (; !rs->EOF_(); rs->MoveNext())
        rows.push_back(PlaceOf(*rs));
    return rows;
}

QString CodeOf(int worker) {
    return QString::number(10001 + worker);
}

std::optional<QString> Conninfo(const QString& engine) {
    if (engine == "file") return QString();
    return BenchConninfo(engine == "socket" ? BenchEngine::Socket : BenchEngine::Tcp);
}

// One editor's store: prints "ready" once its connections stand, starts at "go" on its input,
// then prints each save's milliseconds.
int Worker(const QString& conninfo, const QString& dbFolder, int worker, int saves) {
    ScriptedDialogs dialogs;
    DialogService::SetCurrent(&dialogs);
    DbServer = conninfo;
    const QString code = CodeOf(worker);
    std::shared_ptr<ServerCustomer> lock = LockCustomerOnServer(code, ErrNo::CustomerInUse);
    if (!OpenCustomerDB(dbFolder, code)) return 1;
    clsMapInfo store;
    Rows rows = ReadRows(store.MDb());
    std::puts("ready");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go) || go != "go") return 1;
    for (int save = 1; save <= saves; ++save) {
        const SavePlan plan = Plan(rows, worker, save);
        QElapsedTimer t;
        t.start();
        for (const MapPlace& m : plan.moved) {
            static_cast<MapPlace&>(store) = m;
            store.Update_Value();
        }
        if (plan.markedBox) {
            store.MpicIndex = *plan.markedBox;
            store.Delete_Check(false, false);
        }
        store.Save_SetMark(save, plan.markedBox.has_value(),
                           store.KeepsPicturesSignature() ? Signature(save) : QByteArray());
        std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
        Apply(plan, rows);
    }
    std::fflush(stdout);
    return dialogs.shown.empty() ? 0 : 1;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

int Parent(const QString& engine, const QString& conninfo, int workers, int saves) {
    QTemporaryDir dir;
    const QString dbFolder = dir.path() + "/";
    DbServer = conninfo;
    std::vector<Rows> expected;
    for (int w = 0; w < workers; ++w) {
        SeedBenchRows(dbFolder, CodeOf(w), kItems);
        if (!OpenCustomerDB(dbFolder, CodeOf(w))) return 1;
        expected.push_back(ReadRows(*MapDb));
        CloseDB(MapDb);
    }
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--worker", engine, dbFolder, QString::number(w), QString::number(saves)});
        procs.push_back(std::move(p));
    }
    bool ok = true;
    for (auto& p : procs) {
        while (ok && !p->canReadLine())
            ok = p->waitForReadyRead(30000);
        ok = ok && p->readLine().trimmed() == "ready";
    }
    if (!ok) std::fprintf(stderr, "a worker did not open its store\n");
    QElapsedTimer wall;
    wall.start();
    for (auto& p : procs)
        p->write("go\n");
    std::vector<double> times;
    int failed = 0;
    for (auto& p : procs) {
        if (!p->waitForFinished(300000)) p->kill();
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) ++failed;
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty()) times.push_back(line.toDouble());
    }
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    // What every customer holds now, beside what its saves wrote.
    int lost = 0;
    for (int w = 0; w < workers; ++w) {
        for (int save = 1; save <= saves; ++save)
            Apply(Plan(expected[std::size_t(w)], w, save), expected[std::size_t(w)]);
        if (!OpenCustomerDB(dbFolder, CodeOf(w))) return 1;
        const bool same = ReadRows(*MapDb) == expected[std::size_t(w)] &&
                          MapDb->Own_PicturesMark() == saves &&
                          (!MapDb->KeepsPicturesSignature() ||
                           MapDb->Own_PicturesSignature() == Signature(saves));
        CloseDB(MapDb);
        if (!same) ++lost;
    }
    if (!conninfo.isEmpty()) {
        QStringList codes;
        for (int w = 0; w < workers; ++w)
            codes << CodeOf(w);
        ServerConnection(ServerAddress::Parse(conninfo))
            .Run(QStringLiteral("DELETE FROM plandra.customers WHERE code = ANY (?::text[])"),
                 {QStringLiteral("{%1}").arg(codes.join(','))});
    }
    std::printf("{\"engine\": \"%s\", \"workers\": %d, \"saves\": %d, \"measured\": %zu, "
                "\"failed_workers\": %d, \"lost_customers\": %d, \"p50_ms\": %.3f, "
                "\"p99_ms\": %.3f, \"max_ms\": %.3f, \"wall_ms\": %.1f}\n",
                qPrintable(engine), workers, saves, times.size(), failed, lost,
                Percentile(times, 0.5), Percentile(times, 0.99), Percentile(times, 1.0), wallMs);
    return ok && failed == 0 && lost == 0 && int(times.size()) == workers * saves ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    const QStringList args = app.arguments().mid(1);
    const bool worker = !args.isEmpty() && args[0] == "--worker";
    const QStringList rest = worker ? args.mid(1) : args;
    if (rest.isEmpty() || !QStringList{"file", "socket", "tcp"}.contains(rest[0])) {
        std::fprintf(stderr, "usage: bench_office_saves file|socket|tcp [WORKERS [SAVES]]\n");
        return 2;
    }
    const std::optional<QString> conninfo = Conninfo(rest[0]);
    if (!conninfo) {
        std::fprintf(
            stderr,
            "no server: scripts/bench starts one (PLANDRA_TEST_PG_SOCKET, PLANDRA_TEST_PG_TCP)\n");
        return 1;
    }
    try {
        if (worker)
            return Worker(*conninfo, rest.value(1), rest.value(2).toInt(), rest.value(3).toInt());
        return Parent(rest[0], *conninfo, rest.value(1, "20").toInt(), rest.value(2, "20").toInt());
    } catch (const PlandraError& e) {
        std::fprintf(stderr, "bench_office_saves: %ld %s\n", e.Number(),
                     qPrintable(e.Description()));
        return 1;
    }
}

// Dragging an item on a map of 500 items: one move of the held box, which keeps it under the
// pointer, places the handles and rewrites the item's row, and the repaint it asks for; against
// one bare SQLite update of a row of the same file.
#include "BenchSupport.h"
#include "GobalMod.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {
// The k-th place of the walk: inside the canvas, and never the place before it, so that every
// update stores new values (SQLite skips the write of an update that changes nothing).
QPoint Place(int k) {
    return QPoint(40 + (k * 7) % 97, 30 + (k * 5) % 61);
}
} // namespace

static void BM_Picture2_MouseMove(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    const int n = w.Picture2->Indexes().back();
    ItemBox& box = (*w.Picture2)(n);
    w.Picture2_MouseDown(n, 1, 0, box.width() / 2, box.height() / 2);
    int step = 0;
    for (auto _ : state) {
        // The pointer in the box's own coordinates, so that the box lands on the next place.
        const QPoint to = Place(++step);
        const double x = to.x() - box.x() + box.ScaleWidth() / 2;
        const double y = to.y() - box.y() + box.ScaleHeight() / 2;
        w.Picture2_MouseMove(n, 1, 0, x, y);
        QApplication::processEvents(); // the repaint of where the box was and where it is
    }
    w.Picture2_MouseUp(n, 1, 0, 0, 0);
    if (box.pos() != Place(step)) state.SkipWithError("the box did not follow the pointer");
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Picture2_MouseMove)
    ->Arg(500)
    ->Arg(30000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The floor: the same file opened as the editor opens it (WAL, synchronous NORMAL), one
// prepared single-row update of changed values per iteration.
static void BM_Floor_RowUpdate(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    sqlite3* db = nullptr;
    const QByteArray path = DbPathOf(map.AppDir() + "/MapDb/", "00001").toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the map database");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE MapInfo SET MLeft = ?, MTop = ?, MRight = ?, MBottom = ? "
                       "WHERE MSeq = ?",
                       -1, &st, nullptr);
    const int seq = int(state.range(0));
    int step = 0;
    for (auto _ : state) {
        const QPoint p = Place(++step);
        sqlite3_bind_int(st, 1, p.x());
        sqlite3_bind_int(st, 2, p.y());
        sqlite3_bind_int(st, 3, p.x() + 25);
        sqlite3_bind_int(st, 4, p.y() + 25);
        sqlite3_bind_int(st, 5, seq);
        if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db) != 1) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Floor_RowUpdate)->Arg(500)->Arg(30000)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

// Saving a map of 500 items (both pictures written, the items drawn into the map picture, the
// window painted again), against its floor: what any save of the two pictures must do, two bare
// TurboJPEG encodes of the canvas picture at quality 100, each written to a temporary file,
// flushed to disk and renamed over the picture with its folder flushed, and the query of the
// map's live rows, all on one thread. The editor's save writes the background picture on a
// second thread while it draws the items in. The first save after an open, which is what the
// user waits for, against the encodes of the two pictures it writes and their two writes alone:
// its clock stops when the popup "약도가 저장되었습니다" appears (the map is saved and shown by
// then); what the click does after it (the "MapChange" setting written, the flags) still runs in
// every round, untimed. The floor has nothing of that kind to leave out.
// The JPEG writer alone beside Qt's own writer.
#include "BenchSupport.h"

#include "GobalMod.h"
#include "JpegWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {
// A canvas-sized picture with strokes and colour edges, like a drawn map.
QImage CanvasPicture() {
    QImage img(490, 325, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < 40; ++i) {
        p.setPen(QPen(QColor::fromHsv((i * 37) % 360, 255, 200), 1 + i % 4));
        p.drawLine((i * 53) % 490, (i * 29) % 325, (i * 97) % 490, (i * 71) % 325);
    }
    p.fillRect(300, 40, 120, 60, QColor(200, 230, 255));
    p.drawText(20, 300, QStringLiteral("약도 Map 123"));
    return img;
}

// The bytes written to a temporary beside the path, flushed, renamed over it, and the folder
// flushed so that the rename itself survives a crash: the least an atomic, durable replacement
// of a file does.
bool WriteFlushed(const std::string& folder, const std::string& name, const unsigned char* data,
                  unsigned long size) {
    const std::string path = folder + name, temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, data, size) == ssize_t(size) && ::fdatasync(fd) == 0;
    ::close(fd);
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return ok;
}

// Every live row of the map, all columns read, as the save's drawing of the items needs them.
int QueryRows(sqlite3_stmt* st) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}
// Two pictures each encoded at quality 100 and replaced atomically and durably.
bool EncodeAndWrite(tjhandle tj, const std::string& folder,
                    const std::vector<std::pair<const char*, QImage>>& pictures) {
    bool ok = true;
    for (const auto& [name, rgb] : pictures) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        ok = ok &&
             tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                         TJPF_RGB, &out, &size, TJSAMP_444, 100, TJFLAG_ACCURATEDCT) == 0 &&
             WriteFlushed(folder, name, out, size);
        tjFree(out);
    }
    return ok;
}
} // namespace

static void BM_Map_FirstSave(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    TimeFirstSaves(state, map);
}
BENCHMARK(BM_Map_FirstSave)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The pictures that save wrote, encoded and written again.
static void BM_Floor_FirstSave(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    map.Open().Map_Save();
    map.Close();
    const QString maps = map.AppDir() + "/Maps/";
    std::vector<std::pair<const char*, QImage>> pictures;
    for (const char* name : {"00001_Back.jpg", "00001.jpg"})
        pictures.emplace_back(name, QImage(maps + name).convertToFormat(QImage::Format_RGB888));
    if (pictures[0].second.size() != QSize(490, 325) || pictures[1].second.size() != QSize(490, 325))
        state.SkipWithError("the save wrote no pictures");
    const std::string folder = maps.toStdString();
    tjhandle tj = tjInitCompress();
    for (auto _ : state)
        if (!EncodeAndWrite(tj, folder, pictures)) state.SkipWithError("encode or write failed");
    tjDestroy(tj);
}
BENCHMARK(BM_Floor_FirstSave)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Map_Save(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    for (auto _ : state) {
        w.Map_Save();
        // What the save left to the event loop: boxes it deleted, the window painted again.
        RunDeferredDeletes();
    }
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Map_Save)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Floor_Save(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    const QImage rgb = CanvasPicture().convertToFormat(QImage::Format_RGB888);
    const std::string folder = QString(map.AppDir() + "/Maps/").toStdString();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(DbPathOf(map.AppDir() + "/MapDb/", "00001").toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT * FROM MapInfo WHERE MSeq >= 1 AND MSeq <= ? AND MPriority >= 3 "
                           "AND MPriority <= 22 AND IsDelete = 0 ORDER BY MSeq",
                           -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError("SQLite failed");
    sqlite3_bind_int(st, 1, int(state.range(0)));
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        if (QueryRows(st) != state.range(0)) state.SkipWithError("rows missing");
        if (!EncodeAndWrite(tj, folder, {{"00001_Back.jpg", rgb}, {"00001.jpg", rgb}}))
            state.SkipWithError("encode or write failed");
    }
    tjDestroy(tj);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Floor_Save)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Jpeg32_Encode(benchmark::State& state) {
    const QImage img = CanvasPicture();
    Jpeg32 writer;
    writer.Quality = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.Encode(img));
}
BENCHMARK(BM_Jpeg32_Encode)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_QImage_SaveJpg(benchmark::State& state) {
    const QImage img = CanvasPicture();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG", 100);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_QImage_SaveJpg)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

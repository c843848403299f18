// The undo history: the memory that 100 steps of large strokes hold, and the time of one undo
// of a stroke (the changed pixels written back into the canvas, the canvas repainted).
#include "BenchSupport.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {
// A wide line across the whole canvas, from one edge to the other, a different one and in
// another colour each time, so that every stroke changes its whole width of pixels.
void Stroke(FrmMap& w, int k) {
    w.tbrTool_ButtonClick(1);
    w.Picture1->Draw().ForeColor = QColor::fromHsv((k * 67) % 360, 255, 128 + (k * 29) % 128);
    const QPoint from(0, (k * 37) % 325), to(489, (k * 91 + 160) % 325);
    w.Picture1_MouseDown(1, 0, from.x(), from.y());
    w.Picture1_MouseUp(1, 0, to.x(), to.y());
}

// The canvas under the strokes: random pixels, which compress worst (a scanned street map
// compresses better).
void Noise(FrmMap& w) {
    QImage& image = w.Picture1->Draw().Image();
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    w.Picture1->Refresh();
}
} // namespace

static void BM_History_100WideStrokes(benchmark::State& state) {
    BenchMap map(500);
    FrmMap& w = map.Open();
    Noise(w);
    w.txtinput->setText(QStringLiteral("24"));
    for (int k = 0; k < 100; ++k)
        Stroke(w, k);
    if (w.Document().History().Count() != 100) state.SkipWithError("not every stroke is a step");
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Document().History().Bytes());
    state.counters["history_MB"] = double(w.Document().History().Bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_History_100WideStrokes)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_Undo_WideStroke(benchmark::State& state) {
    BenchMap map(500);
    FrmMap& w = map.Open();
    Noise(w);
    w.txtinput->setText(QStringLiteral("24"));
    Stroke(w, 1);
    for (auto _ : state) {
        w.mnuUndo_Click();
        // The repaint the undo asked for, as the event loop runs it.
        QApplication::processEvents();
        state.PauseTiming();
        w.mnuRedo_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Undo_WideStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// One undo and one redo of a move on a large map, each with the repaint it asks for.
static void BM_Undo_Move(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    const int n = w.Picture2->Indexes()[std::size_t(state.range(0) / 2)];
    const QPoint from = (*w.Picture2)(n).pos();
    w.Picture2_MouseDown(n, 1, 0, 2, 2);
    w.Picture2_MouseMove(n, 1, 0, 40, 30);
    w.Picture2_MouseUp(n, 1, 0, 40, 30);
    QApplication::processEvents();
    for (auto _ : state) {
        w.mnuUndo_Click();
        QApplication::processEvents();
        state.PauseTiming();
        if ((*w.Picture2)(n).pos() != from) state.SkipWithError("the undo did not move it back");
        w.mnuRedo_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Undo_Move)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Redo_Move(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    const int n = w.Picture2->Indexes()[std::size_t(state.range(0) / 2)];
    w.Picture2_MouseDown(n, 1, 0, 2, 2);
    w.Picture2_MouseMove(n, 1, 0, 40, 30);
    w.Picture2_MouseUp(n, 1, 0, 40, 30);
    const QPoint to = (*w.Picture2)(n).pos();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        w.mnuUndo_Click();
        QApplication::processEvents();
        state.ResumeTiming();
        w.mnuRedo_Click();
        QApplication::processEvents();
        state.PauseTiming();
        if ((*w.Picture2)(n).pos() != to) state.SkipWithError("the redo did not move it");
        state.ResumeTiming();
    }
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Redo_Move)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

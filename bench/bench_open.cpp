// Opening a map inside one process: Map_Redraw of N items on the visible window, painted. Its
// floor is a whole process (bench_startup's one-widget map); this figure shows the build alone
// and, at 30,000 items, that it runs under the usual 8 MB stack. Beside it, every box of the map
// taken down one by one, as the clear (화면소거) does.
#include "BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

static void BM_Map_Redraw(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    for (auto _ : state) {
        state.PauseTiming();
        for (int n : w.Picture2->Indexes())
            w.Picture2->Unload(n);
        // The boxes go as the event loop would delete them, not piled up under the next map.
        RunDeferredDeletes();
        w.Document().CurSeq = 0;
        state.ResumeTiming();
        w.Map_Redraw();
        QApplication::processEvents(); // the boxes painted
    }
    state.counters["boxes"] = double(w.Picture2->Count() - 1);
}
BENCHMARK(BM_Map_Redraw)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

static void BM_Boxes_UnloadAll(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    for (auto _ : state) {
        for (int n : w.Picture2->Indexes())
            w.Picture2->Unload(n);
        state.PauseTiming();
        RunDeferredDeletes();
        w.Document().CurSeq = 0;
        w.Map_Redraw();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Boxes_UnloadAll)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

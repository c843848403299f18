// Dragging an item on a map of 500 items: one move of the held box, which re-centres it under
// the pointer, places the handles and rewrites the item's row.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

static void BM_Picture2_MouseMove(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    const int n = w.Picture2->Indexes().back();
    ItemBox& box = (*w.Picture2)(n);
    w.Picture2_MouseDown(n, 1, 0, box.width() / 2, box.height() / 2);
    int step = 0;
    for (auto _ : state) {
        // Every move goes somewhere new, so every one rewrites the row.
        ++step;
        const double x = box.width() / 2 + (step % 2 ? 7 : -5);
        const double y = box.height() / 2 + (step % 3 ? 3 : -4);
        w.Picture2_MouseMove(n, 1, 0, x, y);
    }
    w.Picture2_MouseUp(n, 1, 0, 0, 0);
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Picture2_MouseMove)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    return BenchMain(argc, argv);
}

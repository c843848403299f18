// The office's server beside the customer's file, each figure what the user waits for: the first
// save of a map of 500 items after the open, from the click on 저장 to its popup, and the paste of
// a customer's 500 items into another's map of 500, from the click on 붙여넣기 (its question
// answered at once) to the map shown. Each on the file, on the server over its Unix socket and
// on the server over TCP loopback; the maps are written through the store, so every engine holds
// the same rows. Without a server (scripts/bench starts one) the server's figures fail.
#include "BenchSupport.h"

#include "Settings.h"

#include <QTest>
#include <benchmark/benchmark.h>

namespace {
void FirstSave(benchmark::State& state, BenchEngine engine) {
    BenchMap map(int(state.range(0)), QStringLiteral("00001"), engine);
    if (!map.Error().isEmpty()) {
        state.SkipWithError(map.Error().toUtf8().constData());
        return;
    }
    TimeFirstSaves(state, map);
}

void Paste(benchmark::State& state, BenchEngine engine) {
    const int items = int(state.range(0));
    BenchMap map(items, QStringLiteral("00001"), engine);
    map.WritePictures(QStringLiteral("00001"));
    map.OpenAsSaved();
    map.AddCustomer(QStringLiteral("00002"), items);
    if (!map.Error().isEmpty()) {
        state.SkipWithError(map.Error().toUtf8().constData());
        return;
    }
    // As 복사 in the source customer's run leaves it.
    SaveSetting("복사", "CopyVal", "1");
    SaveSetting("복사", "User", "00002");
    for (auto _ : state) {
        state.PauseTiming();
        map.w.reset();
        FrmMap& w = map.Open();
        RunDeferredDeletes();
        map.dialogs.answers = {MsgResult::Yes};
        state.ResumeTiming();
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);
        RunDeferredDeletes();
        state.PauseTiming();
        const bool pasted = map.dialogs.popups.size() == 1 && w.Picture2->Count() - 1 == items;
        map.dialogs.popups.clear();
        state.ResumeTiming();
        if (!pasted) state.SkipWithError("the paste did not show the source's items");
    }
    // The one question of the paste, answered 예 every time.
    if (map.dialogs.shown.size() != std::size_t(state.iterations()))
        state.SkipWithError(
            ("a message was shown: " + map.dialogs.LastText()).toUtf8().constData());
}
} // namespace

int main(int argc, char** argv) {
    for (BenchEngine engine : {BenchEngine::File, BenchEngine::Socket, BenchEngine::Tcp}) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Office_FirstSave_") + BenchEngineName(engine)).c_str(), FirstSave,
            engine)
            ->Arg(500)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(
            (std::string("BM_Office_Paste_") + BenchEngineName(engine)).c_str(), Paste, engine)
            ->Arg(500)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return BenchMain(argc, argv);
}

// Saving a map of 500 items (both pictures written, the items flattened and rebuilt), against
// its floor: two bare TurboJPEG encodes of the canvas picture at quality 100 and the creation
// of 500 bare child widgets. The JPEG writer alone beside Qt's own writer.
#include "BenchSupport.h"

#include "JpegWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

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
} // namespace

static void BM_Map_Save(benchmark::State& state) {
    BenchMap map(int(state.range(0)));
    FrmMap& w = map.Open();
    for (auto _ : state)
        w.Map_Save();
    if (!map.dialogs.shown.empty()) state.SkipWithError("a message was shown");
}
BENCHMARK(BM_Map_Save)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Floor_Save(benchmark::State& state) {
    const QImage rgb = CanvasPicture().convertToFormat(QImage::Format_RGB888);
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        for (int picture = 0; picture < 2; ++picture) {
            unsigned char* out = nullptr;
            unsigned long size = 0;
            if (tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                            TJPF_RGB, &out, &size, TJSAMP_444, 100, TJFLAG_ACCURATEDCT) != 0)
                state.SkipWithError("TurboJPEG failed");
            benchmark::DoNotOptimize(size);
            tjFree(out);
        }
        BareWidgets(int(state.range(0)));
    }
    tjDestroy(tj);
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

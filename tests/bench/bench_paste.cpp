// What a paste of a 24-megapixel picture costs before its probe: the clipboard's picture made
// into the editor's 24-bit picture. A picture with transparency is flattened against white;
// its peer in the same run is the plain conversion of the same picture without an alpha channel.
#include "imaging/picture_qimage.h"
#include "support/picture_makers.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace vistrel {
namespace {

const QImage& opaque() {
    static const QImage image =
        asQImage(test::makePhotoLikePicture(6000, 4000, 11)).convertToFormat(QImage::Format_RGB32);
    return image;
}

// The same pixels, a quarter of them half transparent.
QImage withAlpha(QImage::Format format) {
    QImage image = opaque().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); y += 2) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 128);
    }
    return image.convertToFormat(format);
}

void convert(benchmark::State& state, const QImage& image) {
    for (auto _ : state) {
        Picture picture = pictureFromQImage(image);
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["MP"] = double(image.width()) * image.height() / 1e6;
}

void BM_PasteOpaque(benchmark::State& state) {
    convert(state, opaque());
}
void BM_PasteTransparent(benchmark::State& state) {
    static const QImage image = withAlpha(QImage::Format_ARGB32);
    convert(state, image);
}
void BM_PasteTransparentPremultiplied(benchmark::State& state) {
    static const QImage image = withAlpha(QImage::Format_ARGB32_Premultiplied);
    convert(state, image);
}

BENCHMARK(BM_PasteOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteTransparent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteTransparentPremultiplied)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vistrel

BENCHMARK_MAIN();

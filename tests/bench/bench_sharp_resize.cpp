// The resize panel's "sharp reduction" of a 24-megapixel photo-like picture to 1280 wide (the
// Lanczos-3 resample on every processor) beside vips reducing the same picture with its own
// Lanczos-3 (`vips resize`, package libvips-tools) from its native format, which it maps
// without decoding, in the same run. Counter "ratio_to_vips" of BM_Sharp is its time over vips'
// (BM_Vips runs first, by registration order); the vips process's start is part of its time.
// BM_Bilinear gives the default resample's time for comparison.
#include "imaging/resize.h"
#include "imaging/sharp_resize.h"
#include "support/picture_makers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kWidth = 6000, kHeight = 4000, kTargetWidth = 1280, kTargetHeight = 853;

const Picture& photo() {
    static const Picture picture = test::makePhotoLikePicture(kWidth, kHeight, 11);
    return picture;
}

double vipsSeconds = 0;

void BM_Vips(benchmark::State& state) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (vips.isEmpty()) {
        state.SkipWithError("vips not found (package libvips-tools)");
        return;
    }
    QTemporaryDir dir;
    // The picture as a binary PPM (RGB), converted once to vips' own format.
    {
        QFile ppm(dir.filePath(QStringLiteral("in.ppm")));
        if (!ppm.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the picture");
            return;
        }
        ppm.write(QStringLiteral("P6\n%1 %2\n255\n").arg(kWidth).arg(kHeight).toLatin1());
        QByteArray row(kWidth * 3, '\0');
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* bgr = photo().row(y);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = char(bgr[3 * x + 2]);
                row[3 * x + 1] = char(bgr[3 * x + 1]);
                row[3 * x + 2] = char(bgr[3 * x]);
            }
            ppm.write(row);
        }
    }
    QProcess::execute(vips, {QStringLiteral("copy"), dir.filePath(QStringLiteral("in.ppm")), dir.filePath(QStringLiteral("in.v"))});
    const QStringList arguments{QStringLiteral("resize"), dir.filePath(QStringLiteral("in.v")),
                                dir.filePath(QStringLiteral("out.v")), QString::number(double(kTargetWidth) / kWidth, 'f', 6)};
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (QProcess::execute(vips, arguments) != 0)
            state.SkipWithError("vips resize failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    vipsSeconds = total / double(state.iterations());
}

void BM_Sharp(benchmark::State& state) {
    const Picture& p = photo();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Picture reduced = resampleSharp(p, kTargetWidth, kTargetHeight);
        benchmark::DoNotOptimize(reduced.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (vipsSeconds > 0)
        state.counters["ratio_to_vips"] = total / double(state.iterations()) / vipsSeconds;
}

void BM_Bilinear(benchmark::State& state) {
    const Picture& p = photo();
    for (auto _ : state) {
        Picture reduced = resampleBilinear(p, kTargetWidth, kTargetHeight);
        benchmark::DoNotOptimize(reduced.data());
    }
}

BENCHMARK(BM_Vips)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Sharp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Bilinear)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

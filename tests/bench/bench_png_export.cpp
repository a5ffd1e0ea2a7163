// Export PNG of a 24-megapixel photo-like picture (level 9), on one processor, on 4 and on all
// the processors this process may use, beside ImageMagick writing the same picture as PNG at
// level 9 with adaptive filtering (`convert IN.bmp -strip -quality 95 OUT.png`, package
// imagemagick; its read of the BMP is part of its time), all in one run. One iteration takes
// about a minute, so each is run once and the ratios are taken inside it.
// Counters: "one_s", "four_s", "all_s", "magick_s" the times; "four_to_one" and "all_to_one"
// against our one-processor time (goal on 4 processors: 0.35), "four_to_magick"; "bytes" our
// file, "bytes_to_magick" its size over ImageMagick's file.
// Run by name: bench_png_export --benchmark_filter=PngExport
#include "core/bmp_writer.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/processors.h"
#include "support/bench_photo.h"
#include "support/one_processor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Our export on the first `processors` processors (0: all); its seconds and file size.
std::pair<double, qint64> ourExport(const Picture& p, const QString& path, int processors) {
    const test::FirstProcessors set(processors);
    QFile::remove(path);
    const auto start = std::chrono::steady_clock::now();
    writePngFile(path, p);
    return {seconds(start), QFileInfo(path).size()};
}

QString imageMagick() {
    // Debian's own binary: a "convert" earlier on the path may be something else.
    for (const char* name : {"convert-im6.q16", "convert"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void BM_PngExport(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    QTemporaryDir dir;
    const QString program = imageMagick();
    if (program.isEmpty()) {
        state.SkipWithError("ImageMagick's convert not found (package imagemagick)");
        return;
    }
    const QString bmp = dir.filePath(QStringLiteral("in.bmp"));
    writeBmpFile(bmp, p);
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    const QString theirs = dir.filePath(QStringLiteral("magick.png"));
    for (auto _ : state) {
        const auto [one, oneBytes] = ourExport(p, ours, 1);
        const auto [four, fourBytes] = ourExport(p, ours, 4);
        const auto [all, allBytes] = ourExport(p, ours, 0);
        QFile::remove(theirs);
        const auto start = std::chrono::steady_clock::now();
        QProcess magick;
        magick.start(program, {bmp, QStringLiteral("-strip"), QStringLiteral("-quality"),
                               QStringLiteral("95"), theirs});
        magick.waitForFinished(-1);
        const double magickSeconds = seconds(start);
        if (magick.exitCode() != 0) {
            state.SkipWithError("ImageMagick failed");
            return;
        }
        const double magickBytes = double(QFileInfo(theirs).size());
        state.counters["one_s"] = one;
        state.counters["four_s"] = four;
        state.counters["all_s"] = all;
        state.counters["magick_s"] = magickSeconds;
        state.counters["four_to_one"] = four / one;
        state.counters["all_to_one"] = all / one;
        state.counters["four_to_magick"] = four / magickSeconds;
        state.counters["bytes"] = double(allBytes);
        state.counters["bytes_to_magick"] = double(allBytes) / magickBytes;
        state.counters["processors"] = usableProcessors();
        benchmark::DoNotOptimize(oneBytes + fourBytes);
    }
}

BENCHMARK(BM_PngExport)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

// Opening a 24-megapixel JPEG in the editor until its readouts show, beside libjpeg-turbo alone
// doing the same pixel work on the same file: decode it, encode the result the way the probe does
// (quality 74, floating-point DCT, progressive) and decode that again. The budget is 1.3 x the
// library's time.
//
// Each iteration times both, one after the other, so a machine shared with other work slows
// both alike. "ratio_to_libjpeg" is the mean editor time over the mean library time;
// "ratio_best" compares the fastest iteration of each (the least disturbed ones).
#include "core/jpeg_codec.h"
#include "core/memory_trim.h"
#include "core/picture_file.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "support/editor_harness.h"
#include "support/picture_makers.h"
#include "support/reference_jpeg.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

using namespace vistrel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr int kFileQuality = 90;             // the opened file: baseline, quality 90
constexpr int kProbeQuality = 74;            // the editor's default quality, progressive

// The opened file, written once into a private temporary folder.
const QString& photoPath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString p = folder.filePath(QStringLiteral("photo24mp.jpg"));
        const Bytes jpeg = encodeJpeg(test::makePhotoLikePicture(kWidth, kHeight, 7), {kFileQuality, false});
        writePrivateFile(p, jpeg);
        trimMemory();
        return p;
    }();
    return path;
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Read the file, decode, encode, decode the result: what opening needs at the least.
double libjpegOpenSeconds(const QString& path) {
    const auto start = Clock::now();
    const Bytes file = readFile(path);
    const Picture picture = test::referenceDecode(file);
    const test::ReferenceJpeg jpeg = test::referenceEncode(picture, kProbeQuality, true);
    const Picture output = test::referenceDecode(jpeg.data.get(), jpeg.size);
    benchmark::DoNotOptimize(output.data());
    return seconds(start);
}

// ---- the editor ----
// A fresh editor (made outside the timing) opens the file through its open handler; the time
// ends when the model is idle and the visual difference readout is filled.
double editorOpenSeconds(const QString& path, benchmark::State& state) {
    test::EditorHarness h;
    TForm1& editor = h.create();
    editor.settings().write(keys::q, kProbeQuality);
    editor.settings().write(keys::progressive, true);
    editor.show();
    QApplication::processEvents();
    auto* readout = h.find<QLabel>("sPanel7");
    readout->clear();
    h.prompts.openAnswers.push_back({path});

    const auto start = Clock::now();
    editor.sSpeedButton1Click();
    editor.model().waitUntilIdle();
    const double elapsed = seconds(start);

    const SharedPicture& opened = editor.model().working();
    if (readout->text().isEmpty() || h.prompts.count("error") != 0 || !editor.model().figures() || !opened ||
        opened->width() != kWidth || opened->height() != kHeight)
        state.SkipWithError("the editor showed no readouts for the opened file");
    return elapsed;
}

void BM_EditorOpenVsLibjpeg(benchmark::State& state) {
    const QString& path = photoPath();
    double editorTotal = 0, libjpegTotal = 0;
    double editorBest = 1e9, libjpegBest = 1e9;
    for (auto _ : state) {
        const double reference = libjpegOpenSeconds(path);
        trimMemory();
        const double editor = editorOpenSeconds(path, state);
        trimMemory();
        libjpegTotal += reference;
        editorTotal += editor;
        libjpegBest = std::min(libjpegBest, reference);
        editorBest = std::min(editorBest, editor);
        state.SetIterationTime(editor);
    }
    const double n = double(state.iterations());
    state.counters["editor_ms"] = editorTotal / n * 1000.0;
    state.counters["libjpeg_ms"] = libjpegTotal / n * 1000.0;
    state.counters["ratio_to_libjpeg"] = editorTotal / libjpegTotal;
    state.counters["ratio_best"] = editorBest / libjpegBest;
}

BENCHMARK(BM_EditorOpenVsLibjpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Choosing the quality by size on a 24-megapixel photo-like picture (baseline, 2 MB), beside
// libjpeg-turbo alone encoding it once at quality 74. The search makes at most 7 encodes (a
// bisection's count; "encodes" tells how many it made), and its budget is the time of 7 such
// library encodes: the counter "ratio_to_7_encodes" of BM_FitSize reports it (it needs
// BM_LibjpegEncode run first, which registration order does).
//
// Fit to size as the editor runs it (progressive output): the search, then the probe of the
// chosen quality for the output view and readouts. BM_LibjpegSearchLoop is the same work with
// the library alone, the way a script would do it: a bisection of progressive encodes, then
// one decode of the chosen file. BM_FitSizeAndProbe reports "ratio_to_library_loop" against
// it; argument 1 probes the encode the search kept, 0 probes the chosen quality afresh (the
// path before the search kept its encode). The probe runs as the editor's does: its SSIM, when
// not measured beside the decode, comes after the readouts and is not counted
// ("ssim_after_ms"). The library loop is a plain bisection (7 encodes).
#include "core/compression_probe.h"
#include "core/quality_search.h"
#include "support/bench_photo.h"
#include "support/reference_jpeg.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kQuality = 74;
constexpr std::int64_t kTargetBytes = 2 * 1000 * 1000;

double encodeSeconds = 0; // per iteration, from BM_LibjpegEncode

void BM_LibjpegEncode(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    double total = 0;
    unsigned long bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const test::ReferenceJpeg jpeg = test::referenceEncode(p, kQuality);
        benchmark::DoNotOptimize(jpeg.data.get());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = jpeg.size;
    }
    encodeSeconds = total / double(state.iterations());
    state.counters["jpeg_MB"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_FitSize(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    double total = 0;
    QualityChoice choice;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        choice = largestQualityWithin(p, kTargetBytes, false);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (encodeSeconds > 0)
        state.counters["ratio_to_7_encodes"] = total / double(state.iterations()) / (7 * encodeSeconds);
    state.counters["encodes"] = choice.encodes;
    state.counters["quality"] = choice.quality;
    state.counters["jpeg_MB"] = double(choice.bytes) / (1024.0 * 1024.0);
}

constexpr std::int64_t kProgressiveTargetBytes = 1600 * 1000;
double loopSeconds = 0; // per iteration, from BM_LibjpegSearchLoop

void BM_LibjpegSearchLoop(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    double total = 0;
    int chosen = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int fits = 0, tooLarge = 101;
        test::ReferenceJpeg best;
        while (tooLarge - fits > 1) {
            const int quality = (fits + tooLarge) / 2;
            test::ReferenceJpeg jpeg = test::referenceEncode(p, quality, true);
            if (std::int64_t(jpeg.size) <= kProgressiveTargetBytes) {
                fits = quality;
                best = std::move(jpeg);
            } else {
                tooLarge = quality;
            }
        }
        const Picture view = test::referenceDecode(best.data.get(), best.size);
        benchmark::DoNotOptimize(view.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        chosen = fits;
    }
    loopSeconds = total / double(state.iterations());
    state.counters["quality"] = chosen;
}

void BM_FitSizeAndProbe(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool keep = state.range(0) != 0;
    const QLocale locale = QLocale::c();
    double total = 0, ssimAfter = 0;
    int chosen = 0, encodes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ChosenEncode kept;
        const QualityChoice choice = largestQualityWithin(p, kProgressiveTargetBytes, true, nullptr, keep ? &kept : nullptr);
        const ProbeResult result =
            keep ? runCompressionProbe(std::move(kept), true, p, 70000, locale, nullptr, std::nullopt, nullptr,
                                       ProbeSsim::Later)
                 : runCompressionProbe(p, p, choice.quality, true, 70000, locale, nullptr, nullptr, ProbeSsim::Later);
        benchmark::DoNotOptimize(result.decoded.data());
        const auto readouts = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(readouts - start).count();
        if (result.ssimLeft) {
            benchmark::DoNotOptimize(measureLeftSsim(p, result.decoded, *result.ssimLeft));
            ssimAfter += std::chrono::duration<double>(std::chrono::steady_clock::now() - readouts).count();
        }
        chosen = choice.quality;
        encodes = choice.encodes;
    }
    if (loopSeconds > 0)
        state.counters["ratio_to_library_loop"] = total / double(state.iterations()) / loopSeconds;
    state.counters["ssim_after_ms"] = ssimAfter * 1000 / double(state.iterations());
    state.counters["quality"] = chosen;
    state.counters["encodes"] = encodes;
}

BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FitSize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LibjpegSearchLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FitSizeAndProbe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

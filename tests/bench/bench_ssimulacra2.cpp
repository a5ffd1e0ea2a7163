// SSIMULACRA 2 on a 24-megapixel photo-like picture against its quality-74 JPEG, on 1, 2 and
// every processor the process may use, beside the SSIM of the same pair and one libjpeg-turbo
// decode of the JPEG (the peers, measured in the same run). Budget: at most 150 ms per
// megapixel on one processor ("ms_per_MP"), falling with the processors, and at most 1200 MB
// peak resident size while the score runs ("peak_MB", the two pictures included;
// "extra_peak_MB" is what the score adds). "ratio_to_ssim" and "ratio_to_decode" compare the
// wall time with the peers at the same thread count (the decode runs on one).
#include "core/ssim.h"
#include "core/ssimulacra2.h"
#include "support/bench_measure.h"
#include "support/bench_photo.h"
#include "support/reference_jpeg.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kQuality = 74;

const test::ReferenceJpeg& jpeg() {
    static const test::ReferenceJpeg file = test::referenceEncode(test::benchPhoto(), kQuality);
    return file;
}

const Picture& decoded() {
    static const Picture picture = test::referenceDecode(jpeg().data.get(), jpeg().size);
    return picture;
}

double megapixels() {
    return double(test::kBenchPhotoWidth) * double(test::kBenchPhotoHeight) / 1e6;
}

double decodeSeconds = 0;
double ssimSeconds[3] = {}; // by the benchmark's argument index: 1, 2, all processors

int argumentIndex(int threads) {
    return threads == 1 ? 0 : threads == 2 ? 1 : 2;
}

template <typename Body> double wallSeconds(benchmark::State& state, Body body) {
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return wall / double(state.iterations());
}

void BM_LibjpegDecode(benchmark::State& state) {
    decoded();
    decodeSeconds = wallSeconds(state, [] {
        const Picture pixels = test::referenceDecode(jpeg().data.get(), jpeg().size);
        benchmark::DoNotOptimize(pixels.data());
    });
}

// Argument: threads (0: every processor the process may use).
void BM_Ssim(benchmark::State& state) {
    const int threads = int(state.range(0));
    double ssim = 0;
    const double wall =
        wallSeconds(state, [&] { ssim = structuralSimilarity(test::benchPhoto(), decoded(), threads); });
    benchmark::DoNotOptimize(ssim);
    ssimSeconds[argumentIndex(threads)] = wall;
    state.counters["ms_per_MP"] = wall * 1000 / megapixels();
}

// Argument: threads (0: every processor the process may use).
void BM_Ssimulacra2(benchmark::State& state) {
    const int threads = int(state.range(0));
    const Picture& input = test::benchPhoto();
    const Picture& output = decoded();
    const long baseKb = test::resetPeak();
    double score = 0;
    const double wall = wallSeconds(state, [&] { score = ssimulacra2(input, output, threads); });
    const long peakKb = test::statusKb("VmHWM:");
    benchmark::DoNotOptimize(score);
    state.counters["score"] = score;
    state.counters["ms_per_MP"] = wall * 1000 / megapixels();
    state.counters["peak_MB"] = double(peakKb) / 1024;
    state.counters["extra_peak_MB"] = double(peakKb - baseKb) / 1024;
    if (ssimSeconds[argumentIndex(threads)] > 0)
        state.counters["ratio_to_ssim"] = wall / ssimSeconds[argumentIndex(threads)];
    if (decodeSeconds > 0)
        state.counters["ratio_to_decode"] = wall / decodeSeconds;
}

// The same with the per-pixel error map, as the editor asks for it.
void BM_Ssimulacra2WithMap(benchmark::State& state) {
    const int threads = int(state.range(0));
    const long baseKb = test::resetPeak();
    double score = 0;
    const double wall = wallSeconds(state, [&] {
        Ssimulacra2Map map;
        score = ssimulacra2(test::benchPhoto(), decoded(), threads, nullptr, &map);
        benchmark::DoNotOptimize(map.error.data());
    });
    const long peakKb = test::statusKb("VmHWM:");
    benchmark::DoNotOptimize(score);
    state.counters["ms_per_MP"] = wall * 1000 / megapixels();
    state.counters["extra_peak_MB"] = double(peakKb - baseKb) / 1024;
}

BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ssim)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Ssimulacra2)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_Ssimulacra2WithMap)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

// SSIM on a 24-megapixel photo-like picture against its quality-74 JPEG, beside one
// libjpeg-turbo decode of that JPEG. The budget is 1.2 x the decode's time: the counter
// "ratio_to_decode" of BM_Ssim reports it (it needs BM_LibjpegDecode run first, which
// registration order does). "cpu_ratio_to_decode" compares the processor time of both, which a
// busy machine disturbs less; the SSIM pass spreads over every processor the process may use
// (run it under taskset -c 0 too), the decode does not.
#include "core/ssim.h"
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

double decodeSeconds = 0, decodeCpuSeconds = 0; // per iteration, from BM_LibjpegDecode

// Runs `body` once per iteration; returns wall and processor seconds per iteration.
template <typename Body> std::pair<double, double> timed(benchmark::State& state, Body body) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double cpuStart = test::processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        body();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += test::processCpuSeconds() - cpuStart;
    }
    const double n = double(state.iterations());
    return {wall / n, cpu / n};
}

void BM_LibjpegDecode(benchmark::State& state) {
    decoded(); // made before the timing starts
    const auto [wall, cpu] = timed(state, [] {
        const Picture pixels = test::referenceDecode(jpeg().data.get(), jpeg().size);
        benchmark::DoNotOptimize(pixels.data());
    });
    decodeSeconds = wall;
    decodeCpuSeconds = cpu;
    state.counters["jpeg_MB"] = double(jpeg().size) / (1024.0 * 1024.0);
}

// Argument: threads (0: one per processor, the default).
void BM_Ssim(benchmark::State& state) {
    const Picture& input = test::benchPhoto();
    const Picture& output = decoded();
    const int threads = int(state.range(0));
    double ssim = 0;
    const auto [wall, cpu] = timed(state, [&] { ssim = structuralSimilarity(input, output, threads); });
    benchmark::DoNotOptimize(ssim);
    if (decodeSeconds > 0) {
        state.counters["ratio_to_decode"] = wall / decodeSeconds;
        state.counters["cpu_ratio_to_decode"] = cpu / decodeCpuSeconds;
    }
    state.counters["ssim"] = ssim;
}

BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Ssim)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

// Choosing the quality by size on a 24-megapixel photo-like picture (baseline, 2 MB), beside
// libjpeg-turbo alone encoding it once at quality 74. The search makes at most 7 encodes, and
// its budget is the time of 7 such library encodes: the counter "ratio_to_7_encodes" of
// BM_FitSize reports it (it needs BM_LibjpegEncode run first, which registration order does).
#include "core/quality_search.h"
#include "support/picture_makers.h"
#include "support/reference_jpeg.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr int kQuality = 74;
constexpr std::int64_t kTargetBytes = 2 * 1000 * 1000;

const Picture& photo() {
    static const Picture picture = test::makePhotoLikePicture(kWidth, kHeight, 7);
    return picture;
}

double encodeSeconds = 0; // per iteration, from BM_LibjpegEncode

void BM_LibjpegEncode(benchmark::State& state) {
    const Picture& p = photo();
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
    const Picture& p = photo();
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

BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FitSize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// The compression probe of a 24-megapixel photo on 1, 2, 4 and all the processors this process
// may use, beside libjpeg-turbo's own encode and decode of the same file kind on one thread.
// Each iteration times both, in turn first, under the same processor set (the library's side
// runs on one thread anyway), so a change of machine load falls on both. Counters: "ratio" is
// the probe's time over the library's, "probe_ms" and "libjpeg_ms" the two times per
// iteration, "processors" the set the probe ran on. The probe's goal on 4 processors is 0.35
// (progressive) and 0.5 (baseline). Its readouts are timed; the SSIM it leaves for later is not.
// Run by name: bench_parallel_probe --benchmark_filter=ParallelProbe
#include "core/compression_probe.h"
#include "core/processors.h"
#include "support/bench_photo.h"
#include "support/one_processor.h"
#include "support/reference_jpeg.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kQuality = 74;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double libjpegEncodeDecode(const Picture& p, bool progressive) {
    const auto start = std::chrono::steady_clock::now();
    const test::ReferenceJpeg jpeg = test::referenceEncode(p, kQuality, progressive);
    const Picture pixels = test::referenceDecode(jpeg.data.get(), jpeg.size);
    benchmark::DoNotOptimize(pixels.data());
    return seconds(start);
}

void BM_ParallelProbe(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool progressive = state.range(0) != 0;
    const test::FirstProcessors processors(int(state.range(1)));
    const QLocale locale = QLocale::c();
    double probe = 0, library = 0;
    int turn = 0;
    for (auto _ : state) {
        const bool libraryFirst = turn++ % 2 == 0;
        state.PauseTiming();
        if (libraryFirst)
            library += libjpegEncodeDecode(p, progressive);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        ProbeResult result = runCompressionProbe(p, p, kQuality, progressive, 70000, locale, nullptr, nullptr,
                                                 ProbeSsim::Later);
        benchmark::DoNotOptimize(result.decoded.data());
        probe += seconds(start);
        state.PauseTiming();
        result = ProbeResult();
        if (!libraryFirst)
            library += libjpegEncodeDecode(p, progressive);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["processors"] = usableProcessors();
    state.counters["probe_ms"] = probe / n * 1000;
    state.counters["libjpeg_ms"] = library / n * 1000;
    state.counters["ratio"] = library > 0 ? probe / library : 0;
}

// (progressive, processors: 0 = all)
BENCHMARK(BM_ParallelProbe)
    ->ArgNames({"progressive", "processors"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace

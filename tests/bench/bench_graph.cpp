// The compression graph's 101 encodes of a 24-megapixel photo-like picture through the graph
// engine on N threads (N = the processor count), beside libjpeg-turbo's own 101 serial encodes
// of the same picture with the same settings. The budget is 1.1 x (serial time / N); the counter
// "ratio_to_serial_over_N" of BM_GraphEngine reports it (BM_LibjpegSerial101 runs first, which
// registration order ensures).
#include "graph/graph_engine.h"
#include "support/bench_measure.h"
#include "support/picture_makers.h"
#include "support/reference_jpeg.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>


namespace {

using namespace vistrel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels

const std::shared_ptr<const Picture>& photo() {
    static const auto picture = std::make_shared<const Picture>(test::makePhotoLikePicture(kWidth, kHeight, 11));
    return picture;
}

// The graph engine reports through queued calls: it needs an application object and a loop.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_graph";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

double serialSeconds = 0;
double serialCpuSeconds = 0;

void BM_LibjpegSerial101(benchmark::State& state) {
    const int threads = int(state.range(0));
    photo();
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = test::processCpuSeconds();
        unsigned long total = 0;
        for (int q = graph::kFirstQuality; q <= graph::kLastQuality; ++q)
            total += test::referenceJpegSize(*photo(), q);
        benchmark::DoNotOptimize(total);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        serialSeconds = seconds;
        serialCpuSeconds = test::processCpuSeconds() - cpuStart;
        // Reported as the serial time divided by N: the ideal parallel time.
        state.SetIterationTime(seconds / threads);
    }
    state.counters["serial_s"] = serialSeconds;
    state.counters["serial_cpu_s"] = serialCpuSeconds;
}

void BM_GraphEngine(benchmark::State& state) {
    const int threads = int(state.range(0));
    ensureApplication();
    photo();
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        graph::Calculation calculation;
        QEventLoop loop;
        QObject::connect(&calculation, &graph::Calculation::finished, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        const double cpuStart = test::processCpuSeconds();
        calculation.start(photo(), threads);
        loop.exec();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpuSeconds = test::processCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        if (calculation.lines().size() != 101)
            state.SkipWithError("the graph lost lines");
    }
    state.counters["cpu_s"] = cpuSeconds;
    if (serialSeconds > 0) {
        state.counters["ratio_to_serial_over_N"] = seconds / (serialSeconds / threads);
        state.counters["cpu_ratio_to_serial"] = cpuSeconds / serialCpuSeconds;
    }
}

// The graph over every format (JPEG, WebP and AVIF at each quality, each file decoded and its SSIM
// measured) of a 2-megapixel picture, against the JPEG-only graph of the same picture run just
// before in the same process: "ratio_to_jpeg_only" says what the editor's three curves cost.
double runGraph(const std::shared_ptr<const Picture>& picture, int threads, bool everyFormat) {
    graph::Calculation calculation;
    QEventLoop loop;
    QObject::connect(&calculation, &graph::Calculation::finished, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    calculation.start(picture, threads, false, 0, everyFormat);
    loop.exec();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_GraphEveryFormat(benchmark::State& state) {
    const int threads = int(state.range(0));
    ensureApplication();
    static const auto small = std::make_shared<const Picture>(test::makePhotoLikePicture(1728, 1152, 11));
    double jpegOnly = 0, every = 0;
    for (auto _ : state) {
        jpegOnly = runGraph(small, threads, false);
        every = runGraph(small, threads, true);
        state.SetIterationTime(every);
    }
    state.counters["jpeg_only_s"] = jpegOnly;
    state.counters["ratio_to_jpeg_only"] = every / jpegOnly;
}

const int kThreads = graph::processorCount();

BENCHMARK(BM_LibjpegSerial101)->Arg(kThreads)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GraphEngine)->Arg(kThreads)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GraphEveryFormat)->Arg(kThreads)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// The compression probe on a 24-megapixel photo-like picture, beside libjpeg-turbo alone doing
// the same encode and decode. The probe's budget is 1.2 x the library's own time; the counter
// "ratio_to_libjpeg" of BM_Probe reports it. Both sides write the same kind of file
// (progressive with progressive, baseline with baseline) and are interleaved in one run: each
// iteration times the library's encode and decode and the probe one after the other, in turn
// first, so that a change of machine load falls on both. "peak_extra_MB" is the peak resident memory during one run above
// what was resident before it (the input picture is already resident). Run it also on one and
// two processors (taskset -c 0, taskset -c 0,1): the SSIM must not lengthen the probe there.
// BM_ProbeKeepingMetadata is the probe of a camera photo that keeps its metadata (about 30 KB:
// EXIF rewritten on every probe, profile, XMP, comment); its counter "ratio_to_bare" is its time
// over BM_Probe's, "cpu_ratio_to_bare" the same in processor time (budget 1.02).
// BM_ProbeWithoutSsim does the probe's other work with the same calls (on several processors the
// strip encode with its decode, on one the encode, rewrite and decode; then the difference); "ssim_lengthening" of BM_Probe is the probe's time over that one's.
// BM_Probe runs the probe as the editor does: the readouts come back at once and the SSIM,
// when the decode left no processor to measure it alongside, is finished after them
// ("ssim_after_ms", not in the probe's time; "ratio_with_ssim" counts it in).
#include "core/compression_probe.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_strips.h"
#include "core/visual_difference.h"
#include "core/photo_metadata.h"
#include "support/bench_measure.h"
#include "support/oriented_photos.h"
#include "support/bench_photo.h"
#include "support/picture_makers.h"
#include "support/reference_jpeg.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vistrel;

constexpr int kWidth = test::kBenchPhotoWidth, kHeight = test::kBenchPhotoHeight;
constexpr int kQuality = 74;

double probeSeconds[2] = {0, 0};   // per iteration, baseline / progressive, from BM_Probe
double probeCpuSeconds[2] = {0, 0}; // the same in processor time of the whole process

double peakExtraMb(long baseKb) { return double(test::statusKb("VmHWM:") - baseKb) / 1024.0; }

// The library alone: encode at kQuality (progressive or not) and decode; its seconds.
double libjpegEncodeDecode(const Picture& p, bool progressive) {
    const auto start = std::chrono::steady_clock::now();
    const test::ReferenceJpeg jpeg = test::referenceEncode(p, kQuality, progressive);
    const Picture pixels = test::referenceDecode(jpeg.data.get(), jpeg.size);
    benchmark::DoNotOptimize(pixels.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LibjpegEncodeDecode(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool progressive = state.range(0) != 0;
    double peak = 0;
    for (auto _ : state) {
        const long base = test::resetPeak();
        libjpegEncodeDecode(p, progressive);
        peak = peakExtraMb(base);
    }
    state.counters["peak_extra_MB"] = peak;
}

double withoutSsimSeconds[2] = {0, 0}; // per iteration, from BM_ProbeWithoutSsim

void BM_ProbeWithoutSsim(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool progressive = state.range(0) != 0;
    double total = 0;
    Bytes baseline, rewritten;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (stripEncodePays(p)) {
            Picture decoded;
            encodeJpegInStrips(p, {kQuality, progressive}, rewritten, &decoded);
            benchmark::DoNotOptimize(visualDifference(p, decoded));
        } else {
            encodeJpeg(p, {kQuality, false}, baseline);
            if (progressive)
                transcodeToProgressive(baseline, rewritten);
            const Picture decoded = decodeJpeg(baseline);
            benchmark::DoNotOptimize(visualDifference(p, decoded));
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    withoutSsimSeconds[progressive] = total / double(state.iterations());
}

void BM_Probe(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool progressive = state.range(0) != 0;
    const QLocale locale = QLocale::c();
    double total = 0, peak = 0, libjpeg = 0;
    std::size_t jpegBytes = 0;
    double cpu = 0, ssimAfter = 0;
    int turn = 0;
    for (auto _ : state) {
        // The library's side, first on every other iteration; not in the probe's own time.
        const bool libraryFirst = turn++ % 2 == 0;
        if (libraryFirst) {
            state.PauseTiming();
            libjpeg += libjpegEncodeDecode(p, progressive);
            state.ResumeTiming();
        }
        const long base = test::resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = test::processCpuSeconds();
        ProbeResult result =
            runCompressionProbe(p, p, kQuality, progressive, 70000, locale, nullptr, nullptr, ProbeSsim::Later);
        benchmark::DoNotOptimize(result.decoded.data());
        cpu += test::processCpuSeconds() - cpuStart;
        const auto readouts = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(readouts - start).count();
        if (result.ssimLeft) {
            benchmark::DoNotOptimize(measureLeftSsim(p, result.decoded, *result.ssimLeft));
            ssimAfter += std::chrono::duration<double>(std::chrono::steady_clock::now() - readouts).count();
        }
        peak = peakExtraMb(base);
        jpegBytes = result.jpeg.size();
        if (!libraryFirst) {
            state.PauseTiming();
            result = ProbeResult(); // the library's side runs without the probe's output beside it
            libjpeg += libjpegEncodeDecode(p, progressive);
            state.ResumeTiming();
        }
    }
    probeSeconds[progressive] = total / double(state.iterations());
    probeCpuSeconds[progressive] = cpu / double(state.iterations());
    if (libjpeg > 0) {
        state.counters["ratio_to_libjpeg"] = total / libjpeg;
        state.counters["ratio_with_ssim"] = (total + ssimAfter) / libjpeg;
    }
    state.counters["ssim_after_ms"] = ssimAfter * 1000 / double(state.iterations());
    if (withoutSsimSeconds[progressive] > 0)
        state.counters["ssim_lengthening"] = total / double(state.iterations()) / withoutSsimSeconds[progressive];
    state.counters["peak_extra_MB"] = peak;
    state.counters["picture_MB"] = double(p.byteSize()) / (1024.0 * 1024.0);
    state.counters["jpeg_MB"] = double(jpegBytes) / (1024.0 * 1024.0);
}

void BM_ProbeKeepingMetadata(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    const bool progressive = state.range(0) != 0;
    const PhotoMetadata source = test::cameraMetadata(kWidth, kHeight);
    const QLocale locale = QLocale::c();
    double total = 0, cpu = 0;
    std::size_t jpegBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = test::processCpuSeconds();
        // The editor prepares the output's metadata for every probe (the picture may have changed).
        const PhotoMetadata written = metadataForOutput(source, MetaKeep::All, p.width(), p.height());
        ProbeResult result = runCompressionProbe(p, p, kQuality, progressive, 70000, locale, nullptr, &written);
        benchmark::DoNotOptimize(result.decoded.data());
        cpu += test::processCpuSeconds() - cpuStart;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        jpegBytes = result.jpeg.size();
    }
    if (probeSeconds[progressive] > 0)
        state.counters["ratio_to_bare"] = total / double(state.iterations()) / probeSeconds[progressive];
    if (probeCpuSeconds[progressive] > 0)
        state.counters["cpu_ratio_to_bare"] = cpu / double(state.iterations()) / probeCpuSeconds[progressive];
    state.counters["metadata_KB"] = double(jpegMetadataBytes(metadataForOutput(source, MetaKeep::All, kWidth, kHeight))) / 1024.0;
    state.counters["jpeg_MB"] = double(jpegBytes) / (1024.0 * 1024.0);
}

void BM_DecodeJpeg(benchmark::State& state) {
    const Bytes jpeg = encodeJpeg(test::benchPhoto(), {kQuality, state.range(0) != 0});
    for (auto _ : state) {
        Picture decoded = decodeJpeg(jpeg);
        benchmark::DoNotOptimize(decoded.data());
    }
}

void BM_VisualDifference(benchmark::State& state) {
    const Picture& a = test::benchPhoto();
    const Picture b = test::makePhotoLikePicture(kWidth, kHeight, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(visualDifference(a, b));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.byteSize()) * 2);
}

// Argument: 1 progressive (the editor's default), 0 baseline.
BENCHMARK(BM_LibjpegEncodeDecode)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ProbeWithoutSsim)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Probe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_ProbeKeepingMetadata)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecodeJpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VisualDifference)->Unit(benchmark::kMillisecond);

} // namespace

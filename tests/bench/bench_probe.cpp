// The compression probe on a 24-megapixel photo-like picture, beside libjpeg-turbo alone doing
// the same encode and decode. The probe's budget is 1.2 x the library's own time; the counter
// "ratio_to_libjpeg" of BM_Probe reports it (it needs BM_LibjpegEncodeDecode run first, which
// registration order does). "peak_extra_MB" is the peak resident memory during one run above
// what was resident before it (the input picture is already resident).
#include "core/compression_probe.h"
#include "core/jpeg_codec.h"
#include "core/memory_trim.h"
#include "core/visual_difference.h"
#include "support/picture_makers.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vistrel;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr int kQuality = 74;

const Picture& photo() {
    static const Picture picture = test::makePhotoLikePicture(kWidth, kHeight, 7);
    return picture;
}

double libjpegSeconds[2] = {0, 0}; // per iteration, baseline / progressive, from BM_LibjpegEncodeDecode

// ---- peak resident memory, from /proc (Linux) ----
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return -1;
}
// Resets the peak to the current resident size and returns it in kB.
long resetPeak() {
    trimMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}
double peakExtraMb(long baseKb) {
    return double(statusKb("VmHWM:") - baseKb) / 1024.0;
}

// ---- libjpeg-turbo alone, same settings as the probe ----
std::pair<unsigned char*, unsigned long> rawEncode(const Picture& p, bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.width());
    c.image_height = JDIMENSION(p.height());
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, kQuality, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(p.row(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return {buffer, size};
}

std::unique_ptr<std::uint8_t[]> rawDecode(const unsigned char* data, unsigned long size) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data, size);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGR;
    d.dct_method = JDCT_FLOAT;
    d.do_fancy_upsampling = TRUE;
    d.do_block_smoothing = TRUE;
    jpeg_start_decompress(&d);
    const std::size_t stride = std::size_t(d.output_width) * 3;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[stride * d.output_height]);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels.get() + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

void BM_LibjpegEncodeDecode(benchmark::State& state) {
    const Picture& p = photo();
    const bool progressive = state.range(0) != 0;
    double total = 0, peak = 0;
    for (auto _ : state) {
        const long base = resetPeak();
        const auto start = std::chrono::steady_clock::now();
        auto [buffer, size] = rawEncode(p, progressive);
        auto pixels = rawDecode(buffer, size);
        benchmark::DoNotOptimize(pixels.get());
        std::free(buffer);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = peakExtraMb(base);
    }
    libjpegSeconds[progressive] = total / double(state.iterations());
    state.counters["peak_extra_MB"] = peak;
}

void BM_Probe(benchmark::State& state) {
    const Picture& p = photo();
    const bool progressive = state.range(0) != 0;
    const QLocale locale = QLocale::c();
    double total = 0, peak = 0;
    std::size_t jpegBytes = 0;
    for (auto _ : state) {
        const long base = resetPeak();
        const auto start = std::chrono::steady_clock::now();
        ProbeResult result = runCompressionProbe(p, p, kQuality, progressive, 70000, locale);
        benchmark::DoNotOptimize(result.decoded.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = peakExtraMb(base);
        jpegBytes = result.jpeg.size();
    }
    if (libjpegSeconds[progressive] > 0)
        state.counters["ratio_to_libjpeg"] = total / double(state.iterations()) / libjpegSeconds[progressive];
    state.counters["peak_extra_MB"] = peak;
    state.counters["picture_MB"] = double(p.byteSize()) / (1024.0 * 1024.0);
    state.counters["jpeg_MB"] = double(jpegBytes) / (1024.0 * 1024.0);
}

void BM_DecodeJpeg(benchmark::State& state) {
    const Bytes jpeg = encodeJpeg(photo(), {kQuality, state.range(0) != 0});
    for (auto _ : state) {
        Picture decoded = decodeJpeg(jpeg);
        benchmark::DoNotOptimize(decoded.data());
    }
}

void BM_VisualDifference(benchmark::State& state) {
    const Picture& a = photo();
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
BENCHMARK(BM_Probe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecodeJpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VisualDifference)->Unit(benchmark::kMillisecond);

} // namespace

// The compression probe in WebP and AVIF on a 24-megapixel photo-like picture, beside the
// libraries alone doing the same encode and decode (the same quality, WebP method 4, AVIF speed
// 6, 4:2:0, the same threads). The probe adds the readouts, the visual difference and the SSIM;
// its budget is 1.2 x the library's own time, which the counter "ratio_to_library" of each
// BM_FormatProbe reports (it needs the BM_Library run of its format first, which registration
// order does). AVIF is slow: one iteration each.
#include "core/avif_codec.h"
#include "core/format_probe.h"
#include "core/processors.h"
#include "support/bench_photo.h"

#include <avif/avif.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <QLocale>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace vistrel;

constexpr int kWidth = test::kBenchPhotoWidth, kHeight = test::kBenchPhotoHeight;
constexpr int kQuality = 74;

double librarySeconds[3] = {0, 0, 0}; // per iteration, by EncodeFormat

// libwebp alone: its own lossy encode of the picture at method 4 and decode back to BGR.
std::size_t libwebpEncodeDecode(const Picture& p, Picture& decoded) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = kQuality;
    config.method = 4;
    config.thread_level = 1;
    WebPPicture input;
    WebPPictureInit(&input);
    input.width = p.width();
    input.height = p.height();
    WebPPictureImportBGR(&input, p.data(), int(p.stride()));
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    input.writer = WebPMemoryWrite;
    input.custom_ptr = &writer;
    if (!WebPEncode(&config, &input))
        throw std::runtime_error("libwebp encode failed");
    WebPPictureFree(&input);
    if (!WebPDecodeBGRInto(writer.mem, writer.size, decoded.data(), decoded.byteSize(), int(decoded.stride())))
        throw std::runtime_error("libwebp decode failed");
    const std::size_t size = writer.size;
    WebPMemoryWriterClear(&writer);
    return size;
}

// libavif alone: 8-bit 4:2:0 encode at speed 6 and the same quantizer, decode back to BGR.
std::size_t libavifEncodeDecode(const Picture& p, Picture& decoded) {
    avifImage* image = avifImageCreate(std::uint32_t(p.width()), std::uint32_t(p.height()), 8, AVIF_PIXEL_FORMAT_YUV420);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.pixels = const_cast<std::uint8_t*>(p.data());
    rgb.rowBytes = std::uint32_t(p.stride());
    avifImageRGBToYUV(image, &rgb);
    avifEncoder* encoder = avifEncoderCreate();
    encoder->maxThreads = usableProcessors();
    encoder->speed = 6;
    encoder->minQuantizer = encoder->maxQuantizer = avifQuantizer(kQuality);
    avifRWData file = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(encoder, image, &file) != AVIF_RESULT_OK)
        throw std::runtime_error("libavif encode failed");
    avifEncoderDestroy(encoder);
    avifImageDestroy(image);

    avifDecoder* decoder = avifDecoderCreate();
    decoder->maxThreads = usableProcessors();
    avifImage* back = avifImageCreateEmpty();
    if (avifDecoderReadMemory(decoder, back, file.data, file.size) != AVIF_RESULT_OK)
        throw std::runtime_error("libavif decode failed");
    avifRGBImage out;
    avifRGBImageSetDefaults(&out, back);
    out.depth = 8;
    out.format = AVIF_RGB_FORMAT_BGR;
    out.pixels = decoded.data();
    out.rowBytes = std::uint32_t(decoded.stride());
    avifImageYUVToRGB(back, &out);
    avifImageDestroy(back);
    avifDecoderDestroy(decoder);
    const std::size_t size = file.size;
    avifRWDataFree(&file);
    return size;
}

void BM_Library(benchmark::State& state) {
    const auto format = EncodeFormat(state.range(0));
    Picture decoded(kWidth, kHeight);
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = format == EncodeFormat::Webp ? libwebpEncodeDecode(test::benchPhoto(), decoded) : libavifEncodeDecode(test::benchPhoto(), decoded);
        benchmark::DoNotOptimize(decoded.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    librarySeconds[state.range(0)] = total / double(state.iterations());
    state.counters["file_KB"] = double(bytes) / 1024;
}

void BM_FormatProbe(benchmark::State& state) {
    const auto format = EncodeFormat(state.range(0));
    const QLocale locale = QLocale::c();
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProbeResult result = runFormatProbe(format, test::benchPhoto(), test::benchPhoto(), kQuality, false, 20000, locale);
        benchmark::DoNotOptimize(result.decoded.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = result.jpeg.size();
    }
    const double seconds = total / double(state.iterations());
    state.counters["file_KB"] = double(bytes) / 1024;
    if (librarySeconds[state.range(0)] > 0)
        state.counters["ratio_to_library"] = seconds / librarySeconds[state.range(0)];
}

} // namespace

BENCHMARK(BM_Library)->Arg(int(EncodeFormat::Webp))->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormatProbe)->Arg(int(EncodeFormat::Webp))->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Library)->Arg(int(EncodeFormat::Avif))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormatProbe)->Arg(int(EncodeFormat::Avif))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

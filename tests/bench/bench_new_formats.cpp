// The new inputs and JPEG XL output on real sizes, each beside the library's own work on the
// same file, as ratios (budget in brackets):
//   BM_HeifDecode / BM_HeifConvert: our decode of a 12-megapixel HEIC (to blue, green, red)
//     against heif-convert writing the same file as Y4M, its cheapest output [1.1];
//   BM_JxlDecode / BM_Djxl: our decode of a 24-megapixel JPEG XL file against djxl writing PPM
//     [1.1];
//   BM_JxlProbe / BM_JxlLibrary: the compression probe in JPEG XL (encode, decode for the view,
//     readouts, difference, SSIM) against libjxl's own encode at the same distance and effort
//     and decode back to 8-bit RGB [1.2].
// Whole processes are timed for the tools (their start-up included), so the ratios favour the
// tools slightly. The files are made once per process (the HEIC with libheif, the JPEG XL
// file with our encoder at quality 74).
#include "core/format_probe.h"
#include "core/heif_codec.h"
#include "core/jxl_codec.h"
#include "core/processors.h"
#include "support/bench_photo.h"
#include "support/heif_jxl_tiff_gif_files.h"
#include "support/picture_makers.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace vistrel;

constexpr int kQuality = 74;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString writeOnce(const QString& name, const Bytes& bytes) {
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error("cannot write the benchmark file");
    return path;
}

const Bytes& heic12() {
    static const Bytes file = test::makeHeif(test::makePhotoLikePicture(4000, 3000, 5), {.quality = 80});
    return file;
}
const Bytes& jxl24() {
    static const Bytes file = encodeJxl(test::benchPhoto(), {.quality = kQuality, .effort = 7});
    return file;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double toolSeconds[2] = {0, 0}; // heif-convert, djxl
double librarySeconds = 0;

void runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError())).toStdString());
}

void BM_HeifConvert(benchmark::State& state) {
    const QString in = writeOnce(QStringLiteral("photo.heic"), heic12());
    const QString out = folder().filePath(QStringLiteral("photo.y4m"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runTool(QStringLiteral("heif-convert"), {in, out});
        total += seconds(start);
    }
    toolSeconds[0] = total / double(state.iterations());
    state.counters["file_KB"] = double(heic12().size()) / 1024;
}

void BM_HeifDecode(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Picture picture = decodeHeif(heic12());
        benchmark::DoNotOptimize(picture.data());
        total += seconds(start);
    }
    if (toolSeconds[0] > 0)
        state.counters["ratio_to_tool"] = total / double(state.iterations()) / toolSeconds[0];
}

void BM_Djxl(benchmark::State& state) {
    const QString in = writeOnce(QStringLiteral("photo.jxl"), jxl24());
    const QString out = folder().filePath(QStringLiteral("photo.ppm"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runTool(QStringLiteral("djxl"), {in, out});
        total += seconds(start);
    }
    toolSeconds[1] = total / double(state.iterations());
    state.counters["file_KB"] = double(jxl24().size()) / 1024;
}

void BM_JxlDecode(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Picture picture = decodeJxl(jxl24());
        benchmark::DoNotOptimize(picture.data());
        total += seconds(start);
    }
    if (toolSeconds[1] > 0)
        state.counters["ratio_to_tool"] = total / double(state.iterations()) / toolSeconds[1];
}

// libjxl alone: the same distance and effort from red, green, blue, decoded back to 8 bits.
std::size_t libjxlEncodeDecode(const Picture& p, std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& back) {
    void* runner = JxlThreadParallelRunnerCreate(nullptr, std::size_t(usableProcessors()));
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlEncoderSetParallelRunner(encoder, JxlThreadParallelRunner, runner);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(p.width());
    info.ysize = std::uint32_t(p.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    JxlEncoderSetBasicInfo(encoder, &info);
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder, &srgb);
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, 7);
    JxlEncoderSetFrameDistance(frame, jxlDistance(kQuality));
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size());
    JxlEncoderCloseInput(encoder);
    std::vector<std::uint8_t> file(1 << 22);
    std::uint8_t* next = file.data();
    std::size_t available = file.size();
    while (JxlEncoderProcessOutput(encoder, &next, &available) == JXL_ENC_NEED_MORE_OUTPUT) {
        const std::size_t used = std::size_t(next - file.data());
        file.resize(file.size() * 2);
        next = file.data() + used;
        available = file.size() - used;
    }
    file.resize(std::size_t(next - file.data()));
    JxlEncoderDestroy(encoder);

    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, file.data(), file.size());
    JxlDecoderCloseInput(decoder);
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER)
            JxlDecoderSetImageOutBuffer(decoder, &format, back.data(), back.size());
        else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS)
            break;
        else
            throw std::runtime_error("libjxl decode failed");
    }
    JxlDecoderDestroy(decoder);
    JxlThreadParallelRunnerDestroy(runner);
    return file.size();
}

void BM_JxlLibrary(benchmark::State& state) {
    const Picture& p = test::benchPhoto();
    std::vector<std::uint8_t> back(p.byteSize());
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The library takes red, green, blue: the swap is part of its work here as in ours.
        std::vector<std::uint8_t> rgb(p.byteSize());
        for (std::size_t i = 0; i < p.byteSize(); i += 3) {
            rgb[i] = p.data()[i + 2];
            rgb[i + 1] = p.data()[i + 1];
            rgb[i + 2] = p.data()[i];
        }
        bytes = libjxlEncodeDecode(p, rgb, back);
        benchmark::DoNotOptimize(back.data());
        total += seconds(start);
    }
    librarySeconds = total / double(state.iterations());
    state.counters["file_KB"] = double(bytes) / 1024;
}

void BM_JxlProbe(benchmark::State& state) {
    const QLocale locale = QLocale::c();
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProbeResult result =
            runFormatProbe(EncodeFormat::Jxl, test::benchPhoto(), test::benchPhoto(), kQuality, false, 20000, locale);
        benchmark::DoNotOptimize(result.decoded.data());
        total += seconds(start);
        bytes = result.jpeg.size();
    }
    state.counters["file_KB"] = double(bytes) / 1024;
    if (librarySeconds > 0)
        state.counters["ratio_to_library"] = total / double(state.iterations()) / librarySeconds;
}

} // namespace

BENCHMARK(BM_HeifConvert)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeifDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djxl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JxlDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JxlLibrary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JxlProbe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

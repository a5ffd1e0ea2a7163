// The batch engine converting a corpus of photo-like pictures (6 to 24 megapixels, JPEG and PNG
// mixed) with one worker per processor, fitting each into 1280 x 1024 at quality 76, beside the
// floor measured in the same run: libjpeg-turbo's own decode (libpng for the PNG files), our
// resize and libjpeg-turbo's own baseline encode of the same files, one after another, divided
// by the worker count. The budget is 1.15 x that floor: counter "ratio_to_floor" of BM_Engine
// (BM_Floor runs first, by registration order). "peak_extra_MB" is the peak resident memory of
// the run above what was resident before it; "budget_MB" is 3 pictures of the largest file per
// worker. The corpus has VISTREL_BENCH_BATCH_FILES files (default 40); it is made once per
// process in a temporary folder. BM_EngineKeepingMetadata runs the same job on the same pictures
// with camera metadata in every JPEG (about 30 KB: EXIF, profile, XMP, comment), kept in the
// outputs; its "ratio_to_bare" (and "cpu_ratio_to_bare") is its time over BM_Engine's with one
// worker per processor (budget 1.02).
//
// BM_Engine's second argument runs the same job with "sharp reduction" (JPEG files decoded at a
// DCT scale, then the Lanczos-3 filter). BM_Vipsthumbnail times vipsthumbnail (package
// libvips-tools) making the same 1280 x 1024 files at the same quality from the same corpus, in
// one process as it is used; the sharp engine run's counter "ratio_to_vips" is its time over
// that one (BM_Vipsthumbnail runs before it, by registration order). Without vipsthumbnail the
// counter is left out.
#include "batch/batch_run.h"
#include "batch/batch_worker.h"
#include "core/photo_metadata.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "imaging/picture_qimage.h"
#include "imaging/resize.h"
#include "support/bench_measure.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"
#include "support/reference_jpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace vistrel;

constexpr int kQuality = 76;
constexpr int kFitX = 1280, kFitY = 1024;

struct CorpusFile {
    QString path;
    bool jpeg;
    int width, height;
};

struct Corpus {
    QTemporaryDir dir;
    std::vector<CorpusFile> files;
    std::int64_t largestPicture = 0; // bytes of the largest decoded picture
};

int fileCount() {
    const char* value = std::getenv("VISTREL_BENCH_BATCH_FILES");
    const int count = value ? std::atoi(value) : 40;
    return count > 0 ? count : 40;
}

void saveJpeg(const Picture& picture, const QString& path, int quality);

const Corpus& corpus() {
    static Corpus* made = [] {
        auto* c = new Corpus;
        // Sizes cycle through 6, 12, 16 and 24 megapixels in 3:2 and 4:3, portrait now and then.
        const std::pair<int, int> sizes[] = {{3000, 2000}, {4000, 3000}, {4896, 3264}, {6000, 4000}};
        const int count = fileCount();
        for (int i = 0; i < count; ++i) {
            auto [w, h] = sizes[i % 4];
            if (i % 5 == 4)
                std::swap(w, h);
            const Picture picture = test::makePhotoLikePicture(w, h, std::uint32_t(i + 1));
            const bool jpeg = i % 3 != 2;
            const QString path = c->dir.filePath(QStringLiteral("in/p%1.%2").arg(i, 2, 10, QLatin1Char('0'))
                                                     .arg(jpeg ? QStringLiteral("jpg") : QStringLiteral("png")));
            QDir().mkpath(QFileInfo(path).path());
            if (jpeg)
                saveJpeg(picture, path, 90);
            else
                asQImage(picture).save(path, "PNG", 80); // fast zlib level; any PNG will do
            c->files.push_back({path, jpeg, w, h});
            c->largestPicture = std::max(c->largestPicture, std::int64_t(w) * h * 3);
        }
        QDir().mkpath(c->dir.filePath(QStringLiteral("out")));
        return c;
    }();
    return *made;
}

void saveJpeg(const Picture& picture, const QString& path, int quality) {
    const test::ReferenceJpeg jpeg = test::referenceEncode(picture, quality);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(jpeg.data.get()), qint64(jpeg.size));
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_batch";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The corpus's files with camera metadata put into every JPEG, in a folder of their own.
const std::vector<QString>& metadataCorpus() {
    static const std::vector<QString> files = [] {
        const Corpus& c = corpus();
        std::vector<QString> made;
        for (const CorpusFile& file : c.files) {
            const QString path = c.dir.filePath(QStringLiteral("meta/") + QFileInfo(file.path).fileName());
            QDir().mkpath(QFileInfo(path).path());
            Bytes bytes = readFile(file.path);
            if (file.jpeg)
                bytes = test::withMetadata(bytes, test::cameraMetadata(file.width, file.height));
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
            made.push_back(path);
        }
        return made;
    }();
    return files;
}

double bareSeconds = 0;    // per run of BM_Engine with one worker per processor
double bareCpuSeconds = 0;

double floorSeconds = 0;    // per run: the serial floor divided by the worker count
double floorCpuSeconds = 0; // per run: processor time of the serial floor

void BM_Floor(benchmark::State& state) {
    const Corpus& c = corpus();
    const int workers = batch::processorCount();
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = test::processCpuSeconds();
        for (const CorpusFile& file : c.files) {
            const Bytes bytes = readFile(file.path);
            Picture picture = file.jpeg ? test::referenceDecode(bytes) : decodePng(bytes);
            const auto size = batch::targetSize(batch::ResizeMode::Fit, picture.width(), picture.height(), kFitX, kFitY);
            resizeTo(picture, size->width, size->height);
            const test::ReferenceJpeg jpeg = test::referenceEncode(picture, kQuality);
            benchmark::DoNotOptimize(jpeg.data.get());
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += test::processCpuSeconds() - cpuStart;
    }
    floorSeconds = total / double(state.iterations()) / workers;
    floorCpuSeconds = cpu / double(state.iterations());
    state.counters["floor_cpu_s"] = floorCpuSeconds;
    state.counters["workers"] = workers;
    state.counters["files"] = double(c.files.size());
    state.counters["floor_s"] = floorSeconds;
}

double vipsSeconds = 0; // per run, from BM_Vipsthumbnail

void BM_Vipsthumbnail(benchmark::State& state) {
    const Corpus& c = corpus();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (program.isEmpty()) {
        state.SkipWithError("vipsthumbnail not found (package libvips-tools)");
        return;
    }
    const QString out = c.dir.filePath(QStringLiteral("vips"));
    QDir().mkpath(out);
    QStringList arguments;
    for (const CorpusFile& file : c.files)
        arguments << file.path;
    arguments << QStringLiteral("--size") << QStringLiteral("%1x%2").arg(kFitX).arg(kFitY) << QStringLiteral("-o")
              << out + QStringLiteral("/%s.jpg[Q=%1]").arg(kQuality);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess vips;
        vips.start(program, arguments);
        vips.waitForFinished(-1);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (vips.exitCode() != 0)
            state.SkipWithError("vipsthumbnail failed");
    }
    vipsSeconds = total / double(state.iterations());
    state.counters["vips_s"] = vipsSeconds;
}

// The job run to its end once per benchmark iteration, with the totals over the iterations.
struct Timed {
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // the process's processor time
    double peakMb = 0;     // the largest peak resident memory of a run above what was resident before it
    int errors = 0;        // error lines of every run
};

Timed timeRuns(benchmark::State& state, batch::BatchRun& run, const batch::Job& job) {
    Timed timed;
    for (auto _ : state) {
        const long base = test::resetPeak();
        QEventLoop loop;
        QObject::connect(&run, &batch::BatchRun::finished, &loop, &QEventLoop::quit);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = test::processCpuSeconds();
        run.start(job);
        loop.exec();
        timed.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timed.cpuSeconds += test::processCpuSeconds() - cpuStart;
        timed.peakMb = std::max(timed.peakMb, double(test::statusKb("VmHWM:") - base) / 1024.0);
        timed.errors += int(run.errorLines().size());
    }
    return timed;
}

void BM_Engine(benchmark::State& state) {
    const Corpus& c = corpus();
    ensureApplication();
    batch::Job job;
    for (const CorpusFile& file : c.files)
        job.files << file.path;
    job.quality = kQuality;
    job.resizeMode = batch::ResizeMode::Fit;
    job.x = kFitX;
    job.y = kFitY;
    job.exportFolder = c.dir.filePath(QStringLiteral("out"));
    const bool sharp = state.range(1) != 0;
    job.resample = sharp ? Resample::Sharp : Resample::Bilinear;

    const int workers = state.range(0) > 0 ? int(state.range(0)) : batch::processorCount();
    batch::BatchRun run(workers);
    const Timed timed = timeRuns(state, run, job);
    const double total = timed.seconds, cpu = timed.cpuSeconds, peakMb = timed.peakMb;
    const int errors = timed.errors;
    const double seconds = total / double(state.iterations());
    state.counters["engine_s"] = seconds;
    if (state.range(0) == 0 && state.range(1) == 0) {
        bareSeconds = seconds;
        bareCpuSeconds = cpu / double(state.iterations());
    }
    // The floor is the serial time over the processor count; a run with fewer workers is held to
    // the serial time over its own worker count.
    const double floor = floorSeconds * batch::processorCount() / workers;
    if (floor > 0)
        state.counters["ratio_to_floor"] = seconds / floor;
    state.counters["workers"] = workers;
    // The work per file beside the floor's, in processor time: the part of the budget that does
    // not depend on how busy the machine is.
    const double engineCpu = cpu / double(state.iterations());
    state.counters["engine_cpu_s"] = engineCpu;
    if (floorCpuSeconds > 0)
        state.counters["cpu_ratio_to_floor"] = engineCpu / floorCpuSeconds;
    state.counters["peak_extra_MB"] = peakMb;
    state.counters["budget_MB"] =
        double(run.workerLimit()) * 3.0 * double(c.largestPicture) / (1024.0 * 1024.0);
    state.counters["errors"] = errors;
    if (sharp && vipsSeconds > 0 && workers == batch::processorCount())
        state.counters["ratio_to_vips"] = seconds / vipsSeconds;
}

void BM_EngineKeepingMetadata(benchmark::State& state) {
    const Corpus& c = corpus();
    ensureApplication();
    batch::Job job;
    for (const QString& path : metadataCorpus())
        job.files << path;
    job.quality = kQuality;
    job.resizeMode = batch::ResizeMode::Fit;
    job.x = kFitX;
    job.y = kFitY;
    job.keep = MetaKeep::All;
    job.exportFolder = c.dir.filePath(QStringLiteral("out-meta"));
    QDir().mkpath(job.exportFolder);
    batch::BatchRun run;
    const Timed timed = timeRuns(state, run, job);
    const double total = timed.seconds, cpu = timed.cpuSeconds;
    const int errors = timed.errors;
    const double seconds = total / double(state.iterations());
    state.counters["engine_s"] = seconds;
    if (bareSeconds > 0)
        state.counters["ratio_to_bare"] = seconds / bareSeconds;
    if (bareCpuSeconds > 0)
        state.counters["cpu_ratio_to_bare"] = cpu / double(state.iterations()) / bareCpuSeconds;
    state.counters["errors"] = errors;
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Args: workers (0: one per processor, the program's choice; 1: one file at a time), and sharp
// reduction (0: the bilinear resample, 1: sharp).
BENCHMARK(BM_Engine)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_EngineKeepingMetadata)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

// How soon the batch's Abort reaches the files that are running: one 24-megapixel JPEG per
// worker, each searching the smallest quality that reaches SSIM 0.995 (the slowest goal), aborted
// once every worker is busy. "abort_s" is the time from the abort request to the moment no worker
// is left (budget 0.5 s); "file_s" is the time one such file takes when it is not aborted, and
// "abort_to_file" the ratio of the two, so a change in machine load shows in both.
#include "batch/batch_run.h"
#include "batch/batch_worker.h"
#include "core/jpeg_codec.h"
#include "support/picture_makers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vistrel;

constexpr int kWidth = 6000, kHeight = 4000;

struct Files {
    QTemporaryDir dir;
    QStringList paths;
};

int workerCount() {
    return std::min(4, batch::processorCount());
}

const Files& files() {
    static Files* made = [] {
        auto* f = new Files;
        const Picture picture = test::makePhotoLikePicture(kWidth, kHeight, 5);
        const Bytes jpeg = encodeJpeg(picture, {92, false});
        QDir().mkpath(f->dir.filePath(QStringLiteral("out")));
        for (int i = 0; i < workerCount(); ++i) {
            f->paths << f->dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QFile file(f->paths.last());
            if (file.open(QIODevice::WriteOnly))
                file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
        }
        return f;
    }();
    return *made;
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_batch_abort";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

batch::Job jobOf(const QStringList& paths) {
    batch::Job job;
    job.files = paths;
    job.quality = batch::QualityRule::smallestReaching(0.995);
    job.exportFolder = files().dir.filePath(QStringLiteral("out"));
    return job;
}

double fileSeconds = 0;

void BM_OneFile(benchmark::State& state) {
    const Files& f = files();
    const batch::Job job = jobOf(f.paths);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const batch::FileOutcome outcome = batch::convertFile(f.paths.first(), job);
        benchmark::DoNotOptimize(outcome.outputBytes);
        fileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["file_s"] = fileSeconds;
}

void BM_AbortRunningFiles(benchmark::State& state) {
    ensureApplication();
    const Files& f = files();
    batch::BatchRun run(workerCount());
    double abortSeconds = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&run, &batch::BatchRun::stopped, &loop, &QEventLoop::quit);
        QObject::connect(&run, &batch::BatchRun::finished, &loop, &QEventLoop::quit);
        run.start(jobOf(f.paths));
        // Abort a quarter of a file's time after every worker has started: all are deep in
        // their decode and search.
        while (run.runningWorkers() < workerCount() && run.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(std::max<unsigned long>(200, (unsigned long)(fileSeconds * 250)));
        const auto start = std::chrono::steady_clock::now();
        run.requestAbort();
        while (run.runningWorkers() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        abortSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run.isActive())
            loop.exec();
    }
    state.counters["abort_s"] = abortSeconds;
    state.counters["workers"] = workerCount();
    if (fileSeconds > 0)
        state.counters["abort_to_file"] = abortSeconds / fileSeconds;
}

BENCHMARK(BM_OneFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AbortRunningFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

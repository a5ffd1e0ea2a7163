#include "batch/batch_run.h"

#include "batch/batch_running.h"
#include "batch/batch_worker.h"
#include "core/decode_limit.h"
#include "core/memory_trim.h"
#include "core/safe_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRunnable>
#include <QSet>

#include <algorithm>
#include <thread>

namespace vistrel::batch {

namespace {

// A run killed mid-write leaves hidden temporaries in the folders it wrote to; a new run
// removes those of the folders it will write to, each folder once, before it writes anything.
void removeEarlierTemporaries(const Job& job) {
    const QDateTime runStart = QDateTime::currentDateTime();
    QSet<QString> folders{job.exportFolder};
    if (job.mirrorFolders)
        for (const QString& file : job.files)
            folders.insert(QFileInfo(outputPathFor(file, job.exportFolder, true)).path());
    for (const QString& folder : folders)
        removeLeftTemporaries(folder, runStart);
}

} // namespace

int processorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : int(count);
}

BatchRun::BatchRun(int workers, QObject* parent) : QObject(parent), workers_(std::max(1, workers)) {
    // One more thread than slots: after an abort the loop still starts the file it was waiting
    // for, which may briefly make one worker more than the processors.
    pool_.setMaxThreadCount(workers_ + 1);
    pool_.setExpiryTimeout(5000);
}

BatchRun::~BatchRun() {
    abortRequested_ = true;
    pool_.waitForDone();
}

std::int64_t BatchRun::elapsedMilliseconds() const {
    return clock_.isValid() ? clock_.elapsed() : 0;
}

bool BatchRun::start(Job job) {
    if (state_ != State::Idle)
        return false;
    runningFlag() = true;
    abortRequested_ = false;
    ++runId_;
    job_ = std::make_shared<const Job>(std::move(job));
    next_ = 0;
    started_ = 0;
    progress_ = Progress{0, int(job_->files.size()), 0, 0, 0};
    errors_.clear();
    removeEarlierTemporaries(*job_);
    clock_.start();
    state_ = State::Looping;
    emit started();
    scheduleStep();
    return true;
}

void BatchRun::requestAbort() {
    if (state_ == State::Idle || state_ == State::Ending)
        return;
    abortRequested_ = true;
    if (state_ == State::WaitingForSlot) {
        // The file the loop waited for is still started; the next step acts on the request.
        resumeLoop();
    } else if (state_ == State::Draining) {
        finish();
    }
}

void BatchRun::scheduleStep() {
    if (stepQueued_)
        return;
    stepQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            stepQueued_ = false;
            step();
        },
        Qt::QueuedConnection);
}

void BatchRun::step() {
    if (state_ != State::Looping)
        return;
    const Job& job = *job_;
    const int count = int(job.files.size());
    if (next_ >= count) {
        state_ = State::Draining;
        if (running_ == 0 || abortRequested_)
            finish();
        return;
    }
    const QString& path = job.files[next_];
    const QFileInfo file(path);
    if (!file.exists()) {
        // A file that went away is a failure of its own; the files after it are still converted.
        errors_.add(errorLine(QString::fromLatin1(stages::kFileNotFound), path));
        emit fileDone(path, QString(), QString::fromLatin1(stages::kFileNotFound));
        ++started_;
        reportProgress(next_);
        ++next_;
        scheduleStep();
        return;
    }
    progress_.inputKb += std::max<std::int64_t>(0, file.size()) / 1024;

    if (abortRequested_) {
        abortRequested_ = false;
        state_ = State::Ending;
        emit aborted();
        runningFlag() = false;
        state_ = State::Idle;
        emit stopped();
        return;
    }
    if (running_ >= workers_) {
        state_ = State::WaitingForSlot;
        return;
    }
    startWorker();
    scheduleStep();
}

void BatchRun::resumeLoop() {
    // Looping before the start, so that a handler of the progress it reports sees a loop.
    state_ = State::Looping;
    startWorker();
    scheduleStep();
}

void BatchRun::startWorker() {
    const QString path = job_->files[next_];
    const int index = next_;
    ++next_;
    ++started_;
    ++running_;
    const std::uint64_t run = runId_;
    std::shared_ptr<const Job> job = job_;
    DecodeLimits limits;
    pool_.start(QRunnable::create([this, run, job, path, limits] {
        const FileOutcome outcome = convertFile(path, *job, limits);
        QMetaObject::invokeMethod(
            this,
            [this, run, path, outcome] { workerDone(run, path, outcome); },
            Qt::QueuedConnection);
    }));
    reportProgress(index);
    trimMemory();
}

void BatchRun::workerDone(std::uint64_t run, const QString& path, const FileOutcome& outcome) {
    --running_;
    if (run == runId_ && state_ != State::Idle) {
        if (outcome.failedStage.isEmpty())
            progress_.outputKb += outcome.outputBytes / 1024;
        else
            errors_.add(errorLine(outcome.failedStage, path));
        progress_.errors = errors_.size();
        if (outcome.goalMissed)
            emit goalMissed(path, outcome.quality);
        emit fileDone(path, outcome.outputPath, outcome.failedStage);
    }
    if (state_ == State::WaitingForSlot && running_ < workers_) {
        resumeLoop();
    } else if (state_ == State::Draining && running_ == 0) {
        finish();
    }
}

void BatchRun::reportProgress(int index) {
    progress_.index = index;
    progress_.errors = errors_.size();
    emit progressed(progress_);
}

void BatchRun::finish() {
    state_ = State::Ending;
    runningFlag() = false;
    reportProgress(started_);
    emit finished();
    state_ = State::Idle;
}

} // namespace vistrel::batch

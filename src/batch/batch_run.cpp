#include "core/processors.h"
#include "batch/batch_run.h"

#include "batch/batch_worker.h"
#include "batch/file_names.h"
#include "batch/file_search.h"
#include "core/decode_limit.h"
#include "core/memory_trim.h"
#include "core/safe_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRunnable>
#include <QSet>

#include <algorithm>
#include <thread>

#include <cerrno>
#include <sys/stat.h>

namespace vistrel::batch {

namespace {

// A run killed mid-write leaves temporaries in the folders it wrote to; a new run removes those
// of the folders it will write to, each folder once, before it writes anything. Only temporaries
// whose writer is gone are removed: other runs and shards may be writing into the same folders.
void removeEarlierTemporaries(const Job& job) {
    QSet<QString> folders{job.exportFolder};
    if (job.mirrorFolders)
        for (const QString& file : job.files)
            folders.insert(QFileInfo(outputPathFor(file, job.exportFolder, true, searchRootOf(file, job.searchRoots),
                                                   job.format, job.suffix))
                               .path());
    for (const QString& folder : folders)
        removeAbandonedOutputs(job.exportFolder, folder);
}

} // namespace

int processorCount() { return usableProcessors(); }

BatchRun::BatchRun(int workers, QObject* parent) : QObject(parent), files_(workers) {}

// The runner then waits for every running file.
BatchRun::~BatchRun() {
    abortRequested_ = true;
    cancel_.cancel();
}

void BatchRun::setInProgress(bool running) {
    if (inProgress_ == running)
        return;
    inProgress_ = running;
    emit runningChanged(running);
}

std::int64_t BatchRun::elapsedMilliseconds() const {
    return clock_.isValid() ? clock_.elapsed() : 0;
}

bool BatchRun::start(Job job) {
    if (state_ != State::Idle)
        return false;
    setInProgress(true);
    abortRequested_ = false;
    ++runId_;
    job_ = std::make_shared<const Job>(std::move(job));
    cancel_ = CancelToken();
    inputs_ = std::make_shared<const InputIdentities>(job_->files);
    manifests_ = job_->resume ? std::make_shared<ResumeManifests>(job_->manifestName, job_->exportFolder) : nullptr;
    claimedOutputs_.clear();
    files_.resetCounts(); // files of an aborted run still running stay counted as running
    next_ = 0;
    started_ = 0;
    notStarted_ = 0;
    progress_ = Progress{0, int(job_->files.size()), 0, 0, 0};
    errors_.clear();
    removeEarlierTemporaries(*job_);
    warnings_ = 0;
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
    cancel_.cancel();
    if (state_ == State::WaitingForSlot) {
        // The file the loop waited for is still started; the next step acts on the request.
        resumeLoop();
    } else if (state_ == State::Draining && files_.counts().running == 0) {
        finish();
    }
    // Draining with workers still running: they stop at once and report; the last one's
    // report finishes the run.
}

void BatchRun::stopStarting() {
    if (state_ != State::Looping && state_ != State::WaitingForSlot)
        return;
    notStarted_ = int(job_->files.size()) - next_;
    state_ = State::Draining;
    if (files_.counts().running == 0)
        finish();
}

void BatchRun::scheduleStep() {
    if (stepQueued_)
        return;
    stepQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the step, because the step queues its own successor; scheduleStep
            // would otherwise refuse it and the run would stall.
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
        // An abort request has already reached the running files through the cancel token: they
        // stop at once, and the last one to report finishes the run.
        state_ = State::Draining;
        if (files_.counts().running == 0)
            finish();
        return;
    }
    const QString& path = job.files[next_];
    struct stat st {};
    if (::stat(bytesOfName(path).constData(), &st) != 0 && errno == ENOENT) {
        // A file that went away is a failure of its own; the files after it are still converted.
        fileFailedHere(path, QString::fromLatin1(stages::kFileNotFound));
        return;
    }
    if (S_ISREG(st.st_mode))
        progress_.inputKb += std::max<std::int64_t>(0, st.st_size) / 1024;
    // Each output is claimed by the first file that maps to it. A file whose format is chosen
    // while it is converted claims the output of every format it may be written in.
    const QStringList outputs = possibleOutputsFor(path, job, searchRootOf(path, job.searchRoots));
    for (const QString& output : outputs) {
        const auto claim = claimedOutputs_.constFind(output);
        if (claim != claimedOutputs_.constEnd() && *claim != path) {
            fileFailedHere(path, QString::fromLatin1(stages::kOutputTaken));
            return;
        }
    }
    for (const QString& output : outputs)
        claimedOutputs_.insert(output, path);

    if (abortRequested_) {
        abortRequested_ = false;
        state_ = State::Ending;
        emit aborted();
        setInProgress(false);
        state_ = State::Idle;
        emit stopped();
        return;
    }
    if (!files_.hasRoom()) {
        state_ = State::WaitingForSlot;
        return;
    }
    startWorker();
    scheduleStep();
}

void BatchRun::fileFailedHere(const QString& path, const QString& stage) {
    errors_.add(errorLine(stage, path));
    ++progress_.failed;
    FileOutcome outcome;
    outcome.failedStage = stage;
    outcome.reason = stage;
    emit fileReported(path, outcome);
    emit fileDone(path, QString(), stage);
    ++started_;
    reportProgress(next_);
    ++next_;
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
    const std::uint64_t run = runId_;
    std::shared_ptr<const Job> job = job_;
    std::shared_ptr<const InputIdentities> inputs = inputs_;
    std::shared_ptr<ResumeManifests> manifests = manifests_;
    const QString root = searchRootOf(path, job->searchRoots);
    DecodeLimits limits;
    files_.start(cancel_, [this, run, job, inputs, manifests, root, path,
                           limits](TaskRunner::TaskId worker, const CancelToken& cancel) {
        const FileOutcome outcome =
            convertFile(path, *job, limits, FileContext{root, cancel.flag(), inputs.get(), manifests.get()});
        QMetaObject::invokeMethod(
            this, [this, run, worker, path, outcome] { workerDone(run, worker, path, outcome); },
            Qt::QueuedConnection);
    });
    reportProgress(index);
    trimMemory();
}

void BatchRun::workerDone(std::uint64_t run, std::uint64_t worker, const QString& path, const FileOutcome& outcome) {
    files_.end(worker); // its report was its last act
    if (run == runId_ && state_ != State::Idle) {
        if (!outcome.earlierFailure.isEmpty()) {
            errors_.add(errorLine(outcome.earlierFailure, path));
            ++progress_.failedEarlier;
        } else if (outcome.failedStage.isEmpty()) {
            progress_.outputKb += outcome.outputBytes / 1024;
            ++progress_.converted;
        } else {
            errors_.add(errorLine(outcome.failedStage, path));
            ++progress_.failed;
        }
        // Warnings go into the log beside the errors, but the file counts as converted.
        for (const QString& warning : outcome.warnings)
            if (errors_.add(warningLine(warning, path)))
                ++warnings_;
        progress_.errors = errors_.size() - warnings_;
        if (outcome.goalMissed)
            emit goalMissed(path, outcome.quality);
        emit fileReported(path, outcome);
        emit fileDone(path, outcome.outputPath, outcome.failedStage);
    }
    if (state_ == State::WaitingForSlot && files_.hasRoom()) {
        resumeLoop();
    } else if (state_ == State::Draining && files_.counts().running == 0) {
        finish();
    }
}

void BatchRun::reportProgress(int index) {
    progress_.index = index;
    progress_.errors = errors_.size() - warnings_;
    emit progressed(progress_);
}

void BatchRun::finish() {
    if (manifests_) {
        manifests_->flush();
        for (const auto& [manifest, reason] : manifests_->failures())
            errors_.add(errorLine(QLatin1String(stages::kSave) + QStringLiteral(": ") + reason, manifest));
        progress_.errors = errors_.size() - warnings_;
    }
    state_ = State::Ending;
    setInProgress(false);
    reportProgress(started_);
    emit finished();
    state_ = State::Idle;
}

} // namespace vistrel::batch

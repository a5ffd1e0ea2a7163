#pragma once
// A batch run: converts every file of a job with at most one worker per processor, the next
// file started as soon as a slot is free. The run is a small state machine on the thread that
// owns it (the main thread), which it never blocks: each step is a queued call, so pending
// events are handled between files, and workers report back by queued calls too. Progress,
// the abort and the end are signals.
//
// The order a user sees is this, for file i of N:
//   a missing file gets the error line "[ERROR][FILE NOT FOUND]<path>" and counts as started;
//   otherwise its size (in whole kilobytes) is added to the input total; an abort request set
//   at that moment ends the run ("aborted", the running flag cleared, "stopped"); else the run
//   waits for a free slot (or an abort request), starts the file's worker, reports progress
//   (index i) and trims memory. After the last file it waits until no worker is running (an
//   abort request stops the running files, so the wait ends once they have), clears the
//   running flag, reports progress with the number of files started, and signals "finished".
// Before a file's worker starts, its output name is claimed for the run: a later file whose
// output would be the same file gets the error line "OUTPUT NAME USED BY AN EARLIER FILE"
// instead, so no file of a run replaces another's output. (A file listed twice is converted
// twice, to its own output.)
// The abort request also reaches the running files through the run's cancel token (the codecs
// and quality searches read it), so they stop within moments. After an abort during the loop
// their results no longer count anywhere; they still hold their slots until they have stopped,
// so a new run waits for them. After an abort during the final wait, the run waits for them to
// stop and counts each as an error line ("ABORTED BY USER") before it finishes.
#include "batch/batch_job.h"
#include "batch/batch_worker.h"
#include "batch/file_search.h"
#include "batch/output_file.h"
#include "batch/resume_manifest.h"
#include "core/task_runner.h"

#include <QElapsedTimer>
#include <QObject>

#include <QHash>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vistrel::batch {

struct Progress {
    int index = 0;            // files started so far (the one just started counts as index)
    int count = 0;            // files of the job
    int errors = 0;           // error lines so far
    std::int64_t inputKb = 0;
    std::int64_t outputKb = 0;
    int converted = 0;        // files written
    int failed = 0;           // files that failed (each has its error line)
    int failedEarlier = 0;    // files skipped since an earlier run failed them (resume; logged again)
};

// The processor count: logical processors, 1 when the system does not tell.
int processorCount();

class BatchRun : public QObject {
    Q_OBJECT
public:
    explicit BatchRun(int workers = processorCount(), QObject* parent = nullptr);
    // Asks for an abort and waits for every worker still running.
    ~BatchRun() override;

    // Starts a run of the job: sets the running flag and clears an earlier abort request.
    // False (nothing done) while a run is in progress.
    bool start(Job job);
    // The user's cancel: acted on as described above.
    void requestAbort();
    // A stop asked for from outside (a job engine's SIGTERM): no further file is started, the
    // running ones go on to their end, and the run then finishes as usual (manifests written,
    // "finished"). requestAbort afterwards stops the running files too.
    void stopStarting();
    // Files of the job that were never started because of stopStarting.
    int notStarted() const { return notStarted_; }

    bool isActive() const { return state_ != State::Idle; }
    // From start until the run has finished or stopped (cleared before "finished" and
    // "stopped" are signalled); runningChanged tells each change.
    bool isRunning() const { return inProgress_; }
    int workerLimit() const { return files_.limit(); }
    int runningWorkers() const { return files_.counts().running; }
    std::int64_t elapsedMilliseconds() const;
    const Progress& lastProgress() const { return progress_; }
    // This run's error lines, sorted without regard to case, without duplicates.
    const QStringList& errorLines() const { return errors_.lines(); }
    // The files that failed (error lines; the rest of the lines are warnings).
    int failedCount() const { return errors_.size() - warnings_; }

signals:
    // A run began (true) or ended (false); other windows refuse work meanwhile.
    void runningChanged(bool running);
    void started();
    void progressed(const vistrel::batch::Progress& progress);
    // The abort request was acted on; the running flag is cleared right after.
    void aborted();
    // After "aborted": the run is over.
    void stopped();
    // Every started worker has ended (or the final wait was cancelled); the running flag is
    // cleared and the final progress reported.
    void finished();
    // One file is done (also when it failed); for front ends that list files.
    void fileDone(const QString& path, const QString& outputPath, const QString& failedStage);
    // A file was written, but the job's size or SSIM goal was out of its reach: it was
    // encoded at `quality`, the nearest end. Right before that file's fileDone.
    void goalMissed(const QString& path, int quality);
    // Everything known about a file that ended (converted or failed), right before fileDone.
    void fileReported(const QString& path, const vistrel::batch::FileOutcome& outcome);

private:
    enum class State { Idle, Looping, WaitingForSlot, Draining, Ending };

    void scheduleStep();
    void step();
    void startWorker();
    void resumeLoop();
    void workerDone(std::uint64_t run, std::uint64_t worker, const QString& path, const FileOutcome& outcome);
    void fileFailedHere(const QString& path, const QString& stage);
    void reportProgress(int index);
    void finish();
    void setInProgress(bool running);

    // The running files, each on a task of its own; a file's slot is free once it reported.
    TaskRunner files_;
    State state_ = State::Idle;
    bool inProgress_ = false;
    bool abortRequested_ = false;
    std::uint64_t runId_ = 0;
    std::shared_ptr<const Job> job_;
    CancelToken cancel_;                             // this run's; set by the abort request
    std::shared_ptr<const InputIdentities> inputs_;  // this run's inputs
    std::shared_ptr<ResumeManifests> manifests_;     // this run's, when its job resumes
    QHash<QString, QString> claimedOutputs_; // output -> the file that claimed it
    int next_ = 0;    // the file the loop is at
    int started_ = 0; // files started in this run (missing ones included)
    int notStarted_ = 0;
    bool stepQueued_ = false;
    Progress progress_;
    SortedUniqueList errors_; // the log's lines: errors and warnings
    int warnings_ = 0;        // how many of them are warnings
    QElapsedTimer clock_;
};

} // namespace vistrel::batch

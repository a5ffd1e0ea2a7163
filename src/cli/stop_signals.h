#pragma once
// SIGTERM and SIGINT during a batch run, as job engines (Slurm, Kubernetes) and a user's Ctrl+C
// send them: the first stops new files from being started and lets the running ones finish;
// those still running after kGracePeriod are stopped through the run's cancel (which reaches
// the codecs within moments), so the process ends within about two seconds with its manifests
// written. A second signal stops the running files at once. Without a run in progress the
// signals act as they always do.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

namespace vistrel::batch {
class BatchRun;
}

namespace vistrel::cli {

class StopSignals : public QObject {
public:
    static constexpr std::chrono::milliseconds kGracePeriod{1200};

    explicit StopSignals(batch::BatchRun& run);
    ~StopSignals() override; // the signals' earlier handling back

    // The first signal that came (SIGTERM or SIGINT), 0 for none.
    int signal() const { return signal_; }

private:
    void arrived();

    batch::BatchRun& run_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer grace_;
    int signal_ = 0;
};

} // namespace vistrel::cli

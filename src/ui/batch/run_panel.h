#pragma once
// The batch window's run panel: it covers the job controls while a run goes on and shows what
// the run reports (status, input and output totals, progress, ratio, elapsed time), with the
// Cancel button. It owns the run; the window hands it a job and does the closing steps that
// concern the job (opening the export folder) when it is told the run finished.
#include "batch/batch_run.h"

#include <QObject>

class QFrame;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace vistrel {

class RunPanel : public QObject {
    Q_OBJECT
public:
    // Builds the hidden panel over `window` with the window's control tag.
    explicit RunPanel(QWidget* window);

    batch::BatchRun& run() { return run_; }
    bool isShown() const;
    // Covers the window and starts the run of the job; `fileCount` is the count the closing
    // report names (the window's list, skipped files included).
    void start(batch::Job job, const QString& fileCount);
    // The Cancel button and Escape.
    void abort() { run_.requestAbort(); }
    // The timer's tick: the elapsed time.
    void showElapsed();
    // Keeps the panel over the whole window.
    void fitWindow();

signals:
    // The run finished (not aborted) and its status is shown; the closing report follows.
    void runFinished();

private:
    void showProgress(const batch::Progress& progress);
    void finished();

    QWidget* window_;
    batch::BatchRun run_;
    QString fileCount_;

    QFrame* ProgressPanel = nullptr;
    QGroupBox* sGroupBox6 = nullptr;
    QLabel* label_status = nullptr;
    QPushButton* button_abort = nullptr;
    QLabel* sPanel36 = nullptr;
    QLCDNumber* JvgDigits3 = nullptr;
    QLabel* sPanel41 = nullptr;
    QLCDNumber* JvgDigits4 = nullptr;
    QLabel* sLabel4 = nullptr;
    QProgressBar* sGauge1 = nullptr;
    QLabel* sLabel12 = nullptr;
    QLabel* sLabel1 = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace vistrel

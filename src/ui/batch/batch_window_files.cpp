// The batch window's file list: the rows, removing and clearing them, files dropped on the
// window, and the estimate of the outputs' total size from a converted sample.
#include "ui/batch/batch_window.h"

#include "batch/batch_worker.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/batch/batch_file_model.h"
#include "ui/batch/batch_texts.h"
#include "ui/common/control_registry.h"
#include "ui/common/stamp_settings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <set>

namespace vistrel {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// How many files of the list are converted for an estimate, spread evenly over it.
constexpr int kEstimateSample = 6;

} // namespace

// Builds the file view and the button row below it into the given layout. The order matters:
// setModel() gives the view its selection model, and the connection at the end hangs on that
// object, so setting another model later would leave "Remove" without its updates.
void TForm2::buildFileList(ControlBuilder& build, QBoxLayout* layout) {
    using namespace batch_texts;
    fileModel_ = new BatchFileModel(this);
    FileListView = build.make<QTreeView>(this, "FileListView");
    FileListView->setModel(fileModel_);
    FileListView->setRootIsDecorated(false);
    FileListView->setUniformRowHeights(true); // long lists scroll without measuring every row
    FileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileListView->setMinimumHeight(fontMetrics().height() * 6);
    FileListView->header()->setStretchLastSection(false);
    FileListView->header()->setSectionResizeMode(BatchFileModel::Name, QHeaderView::Interactive);
    // The folder column takes whatever width the other two leave.
    FileListView->header()->setSectionResizeMode(BatchFileModel::Folder, QHeaderView::Stretch);
    FileListView->header()->setSectionResizeMode(BatchFileModel::Size, QHeaderView::ResizeToContents);
    FileListView->setColumnWidth(BatchFileModel::Name, fontMetrics().horizontalAdvance(QStringLiteral("IMG_00000.jpeg")));
    layout->addWidget(FileListView, 1);

    auto* row = new QHBoxLayout;
    RemoveFilesButton = build.make<QPushButton>(this, "RemoveFilesButton", text(kRemoveFiles), text(kRemoveFilesHint));
    ClearFilesButton = build.make<QPushButton>(this, "ClearFilesButton", text(kClearFiles), text(kClearFilesHint));
    EstimateButton = build.make<QPushButton>(this, "EstimateButton", text(kEstimate), text(kEstimateHint));
    // Its texts change with every estimate, so it is no caption a language file replaces.
    EstimateLabel = new QLabel(this);
    EstimateLabel->setObjectName(QStringLiteral("EstimateLabel"));
    EstimateLabel->setText(text(kEstimateNone));
    EstimateLabel->setWordWrap(true);
    // Nothing is selected yet. The selection handler below switches RemoveFilesButton, and
    // estimateDone() switches EstimateButton back on after a run of the estimate.
    for (QPushButton* button : {RemoveFilesButton, ClearFilesButton, EstimateButton})
        button->setEnabled(false);
    row->addWidget(RemoveFilesButton);
    row->addWidget(ClearFilesButton);
    row->addWidget(EstimateButton);
    row->addWidget(EstimateLabel, 1);
    layout->addLayout(row);

    connect(FileListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RemoveFilesButton->setEnabled(FileListView->selectionModel()->hasSelection()); });
    setAcceptDrops(true);
}

// Rebuilds files_ without the selected rows. A row number is used directly as an index into
// files_, so the model has to show the files in list order. With A, B, C, D and rows 1 and 3
// selected, A and C remain. searchRoots_ stays, since the remaining files may still lie below
// those folders.
void TForm2::RemoveFilesButtonClick() {
    std::set<int> rows;
    for (const QModelIndex& index : FileListView->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        return;
    QStringList kept;
    kept.reserve(files_.size() - qsizetype(rows.size()));
    for (int i = 0; i < files_.size(); ++i)
        if (!rows.count(i))
            kept << files_[i];
    files_ = kept;
    updateCount();
    GO_BUTTON->setEnabled(!files_.isEmpty());
}

// The search roots go with the files found below them; mirror_ keeps its value.
void TForm2::ClearFilesButtonClick() {
    files_.clear();
    searchRoots_.clear();
    updateCount();
    GO_BUTTON->setEnabled(false);
}

// Only an accepted drag leads to a drop. Whether the URLs are local files is checked in
// dropEvent().
void TForm2::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !run().isActive())
        event->acceptProposedAction();
}

// Takes local regular files in the order dropped and passes over folders and remote URLs. The run
// is checked again here, as its state may have changed since the drag entered.
void TForm2::dropEvent(QDropEvent* event) {
    QStringList dropped;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            dropped << url.toLocalFile();
    if (dropped.isEmpty() || run().isActive())
        return;
    event->acceptProposedAction();
    appendFiles(dropped); // as files handed over: folder mirroring keeps its value
}

// Converts a sample and scales its output-to-input ratio up to the whole list. Controls, settings
// and sizes are read here first, so the task works on copies and touches no widget.
void TForm2::EstimateButtonClick() {
    if (files_.isEmpty())
        return;
    const StampSettings stamp = readStampSettings(settings_);
    batch::Job job = jobFromControls(stamp.text, stamp.position, stamp.autoColour);
    // The sample is converted as the run would, into a folder of its own that nobody sees.
    job.mirrorFolders = false;
    job.replaceExisting = true;
    job.resume = false;
    job.keepDates = false;
    job.suffix.clear();
    QStringList sample;
    const int count = int(files_.size());
    const int taken = std::min(count, kEstimateSample);
    // Spreads the indexes over the list: 20 files give 0, 3, 6, 10, 13 and 16, while six or fewer
    // are all taken. The 64-bit product cannot overflow on a long list.
    for (int i = 0; i < taken; ++i)
        sample << files_[int(std::int64_t(i) * count / taken)];
    qint64 total = 0;
    // A negative size counts as zero, so it cannot lower the total.
    for (int i = 0; i < count; ++i)
        total += std::max<qint64>(0, fileModel_->sizeOf(i));
    // The task carries this number back, and estimateDone() drops the result if the counter has
    // moved on.
    const std::uint64_t request = ++estimateRequest_;
    EstimateLabel->setText(text(batch_texts::kEstimating));
    EstimateButton->setEnabled(false);
    estimate_.start([this, request, job, sample, total](const CancelToken& cancel) mutable {
        // The folder and the converted files in it are deleted when the task returns, also after a
        // cancel.
        QTemporaryDir folder;
        job.exportFolder = folder.path();
        qint64 in = 0, out = 0;
        int converted = 0;
        for (const QString& file : sample) {
            if (cancel.cancelled())
                return;
            batch::FileContext context;
            context.cancel = cancel.flag();
            // A failed file adds to neither sum, so the ratio covers converted files only.
            const batch::FileOutcome outcome = batch::convertFile(file, job, {}, context);
            if (!outcome.failedStage.isEmpty())
                continue;
            in += outcome.inputBytes;
            out += outcome.outputBytes;
            ++converted;
        }
        // For example, 4,000,000 bytes in, 1,000,000 out and a total of 10,000,000 give 2,500,000.
        // The check avoids dividing by zero when nothing was converted.
        const qint64 estimate = in > 0 ? qint64(double(out) * double(total) / double(in)) : 0;
        const int sampled = int(sample.size());
        // Labels and buttons may only be changed on the window's thread, hence the queued call. A
        // cancelled task returns earlier and posts nothing.
        QMetaObject::invokeMethod(
            this, [this, request, estimate, out, converted, sampled] { estimateDone(request, estimate, out, converted, sampled); },
            Qt::QueuedConnection);
    });
}

// This call can arrive while the task is still removing its folder, so the task is waited for
// first.
void TForm2::estimateDone(std::uint64_t request, qint64 estimate, qint64 sampleOut, int converted, int sampled) {
    estimate_.wait();
    if (request != estimateRequest_)
        return; // the list changed meanwhile
    EstimateButton->setEnabled(!files_.isEmpty());
    if (converted == 0 || sampleOut <= 0) {
        EstimateLabel->setText(text(batch_texts::kEstimateFailed));
        return;
    }
    // Rounds up to whole units of 1024 bytes: 2,500,000 bytes show as 2442, and a single byte as
    // 1.
    EstimateLabel->setText(
        text(batch_texts::kEstimateResult).arg((estimate + 1023) / 1024).arg(converted).arg(files_.size()));
    (void)sampled;
}

void TForm2::KeepDatesCheckBoxClick() {
    settings_.write(keys::keepdates, KeepDatesCheckBox->isChecked());
}

// Stored on each change as typed, even with a '/', which GO_BUTTONClick() refuses before a run.
void TForm2::SuffixEditChange(const QString& suffix) {
    settings_.write(keys::suffix, suffix);
}

} // namespace vistrel

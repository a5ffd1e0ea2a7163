// The batch window's side of a run: the job read from the controls, the questions before it
// starts and the hand-over to the run panel.
#include "ui/batch/batch_window.h"

#include "batch/file_names.h"
#include "batch/file_search.h"
#include "core/encoder_settings.h"
#include "core/error.h"
#include "imaging/stamp.h"
#include "ui/batch/batch_texts.h"
#include "ui/batch/run_panel.h"
#include "ui/common/metadata_choice.h"
#include "ui/common/prompts.h"
#include "ui/common/stamp_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>

#include <exception>

#include <QSet>
#include <sys/stat.h>

#include <climits>

namespace vistrel {

namespace {

// The stamp as the editor draws it, with the font record beside the program, read once for the
// run (a record that cannot be read leaves the font's defaults). Each picture starts from the
// record's font, as the drawing may change its colour.
batch::StampFunction stampWithFontRecord() {
    StampFont recorded;
    readFontRecord(fontRecordPath(), recorded);
    return [recorded](Picture& picture, const QString& text, int position, bool autoColour) {
        StampFont font = recorded;
        drawCopyright(picture, text, position, autoColour, font);
    };
}

} // namespace

batch::Job TForm2::jobFromControls(const QString& copyrightText, int copyrightPosition, bool autoColour) const {
    batch::Job job;
    job.files = files_;
    job.mirrorFolders = mirror_;
    job.searchRoots = searchRoots_;
    job.quality = sScrollBar1->value();
    job.format = encodeFormatFromSetting(FormatComboBox->currentIndex());
    if (!sCheckBox1->isChecked())
        job.resizeMode = batch::ResizeMode::None;
    else if (!sCheckBox3->isChecked())
        job.resizeMode = batch::ResizeMode::Exact;
    else if (sRadioButton1->isChecked())
        job.resizeMode = batch::ResizeMode::ToY;
    else if (sRadioButton2->isChecked())
        job.resizeMode = batch::ResizeMode::ToX;
    else if (sRadioButton3->isChecked())
        job.resizeMode = batch::ResizeMode::Fit;
    job.x = sSpinEdit1->text().toInt();
    job.y = sSpinEdit2->text().toInt();
    job.effects = effects_;
    job.copyright = sCheckBox2->isChecked();
    job.copyrightText = copyrightText;
    job.copyrightPosition = copyrightPosition;
    job.autoColour = autoColour;
    if (job.copyright)
        job.stamp = stampWithFontRecord();
    job.exportFolder = sDirectoryEdit1->text();
    job.keep = metaKeepFromSetting(metadataChoiceValue(MetaComboBox));
    job.toSrgb = SrgbCheckBox->isChecked();
    job.minSaving = sCheckBox5->isChecked() ? sSpinEdit3->value() : 0;
    job.resample = SharpCheckBox->isChecked() ? Resample::Sharp : Resample::Bilinear;
    job.encoding = {ProgressiveCheckBox->isChecked(), OptimizeCheckBox->isChecked(),
                    subsamplingFromSetting(SubsamplingComboBox->currentData().toInt())};
    job.keepDates = KeepDatesCheckBox->isChecked();
    job.suffix = SuffixEdit->text();
    // What exists before the run is replaced only when the user says so (askAboutExistingOutputs).
    job.replaceExisting = false;
    return job;
}

void TForm2::GO_BUTTONClick() {
    if (run().isActive())
        return;
    // An export folder too long for any file name below it is refused before the run, rather
    // than failing every file.
    const QString exportFolder = sDirectoryEdit1->text();
    if (batch::bytesOfName(exportFolder).size() + NAME_MAX + 1 >= PATH_MAX) {
        prompts().error(this, QString::fromUtf8(batch_texts::kExportFolderTooLong) + exportFolder);
        return;
    }
    if (SuffixEdit->text().contains(QLatin1Char('/'))) {
        prompts().error(this, QString::fromUtf8(batch_texts::kSuffixRefused));
        return;
    }
    const StampSettings stamp = readStampSettings(settings_);
    batch::Job job = jobFromControls(stamp.text, stamp.position, stamp.autoColour);
    if (!askAboutExistingOutputs(job))
        return;

    runPanel_->start(std::move(job), sPanel23->text());
}

bool TForm2::askAboutExistingOutputs(batch::Job& job) {
    QStringList existing; // the inputs whose outputs exist
    int outputs = 0;
    for (const QString& file : job.files) {
        bool exists = false;
        for (const QString& output : batch::possibleOutputsFor(file, job, batch::searchRootOf(file, job.searchRoots))) {
            struct stat st {};
            exists = exists || ::lstat(batch::bytesOfName(output).constData(), &st) == 0;
        }
        ++outputs;
        if (exists)
            existing << file;
    }
    if (existing.isEmpty())
        return true;
    QStringList buttons;
    for (const char* caption : batch_texts::kOutputsExistButtons)
        buttons << QString::fromUtf8(caption);
    const int answer =
        prompts().choose(this, QString::fromUtf8(batch_texts::kOutputsExist).arg(existing.size()).arg(outputs), buttons);
    if (answer == 0) {
        job.replaceExisting = true;
        return true;
    }
    if (answer != 1)
        return false;
    // Skipped: those files are left out of the run; the count still names the whole list.
    const QSet<QString> skipped(existing.cbegin(), existing.cend());
    QStringList kept;
    for (const QString& file : job.files)
        if (!skipped.contains(file))
            kept << file;
    job.files = kept;
    return true;
}

batch::BatchRun& TForm2::run() { return runPanel_->run(); }

void TForm2::Timer1Timer() { runPanel_->showElapsed(); }

void TForm2::button_abortClick() { runPanel_->abort(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is the progress panel's Cancel; it never closes the window.
        if (runPanel_->isShown())
            button_abortClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vistrel

// Bringing a picture into the editor: the open handler and its entries.
#include "ui/main/main_window.h"

#include "core/encoder_settings.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/batch/batch_window.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/gps_view.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/resize_panel.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>

namespace vistrel {

void TForm1::Open1Click() { sSpeedButton1Click(); }

void TForm1::sSpeedButton1Click() {
    try {
        openPicture();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::openPicture() {
    sGroupBox1->hide();
    if (openFiles_.size() == 1)
        openFileName_ = openFiles_.first();
    if (!skipOpenDialog_) {
        const QStringList chosen = prompts().openFiles(
            this, {QString::fromUtf8(main_texts::kOpenFilter), openFileName_, true});
        if (chosen.isEmpty())
            return;
        openFiles_ = chosen;
        openFileName_ = chosen.first();
        if (!QFileInfo::exists(openFileName_))
            return;
    }
    skipOpenDialog_ = false;
    if (openFiles_.size() >= 2) {
        if (companions_.batch)
            companions_.batch->appendFiles(openFiles_);
        sSpeedButton5Click();
        return;
    }
    loadFile(openFileName_);
}

void TForm1::loadFile(const QString& path) {
    // The file is read, decoded and probed on the model's worker. Its bytes become the source
    // stream only once the picture has decoded and its working copy is written: a rejected or
    // broken file leaves the previous picture, its bytes and every command that depends on
    // them whole (also when no picture was loaded).
    const int quality = settings_->read(keys::q);
    const ProbeParams params{quality,
                             editorEncoding(*settings_),
                             false,
                             metaKeepFromSetting(settings_->read(keys::meta)),
                             settings_->read(keys::srgb),
                             settings_->read(keys::bestsubsampling),
                             settings_->read(keys::sharp) ? Resample::Sharp : Resample::Bilinear,
                             outputFormat()};
    model_.load(path, params, [this, path, quality](const JobOutcome& outcome) {
        if (outcome.titlePath)
            setWindowTitle(*outcome.titlePath);
        if (outcome.exif)
            showExifState();
        if (outcome.source) {
            // What the user is told about this picture stays until the next load.
            LoadNotice->setText(outcome.notices.join(QLatin1Char(' ')));
            LoadNotice->setToolTip(LoadNotice->text());
            const Picture& picture = *model_.working();
            ResizePAnel->setPictureSize(picture.width(), picture.height());
            JvgDigits1->setValue(model_.inputKb());
            QualityTrackbar->setEnabled(true);
            QualityTrackbar->setValue(quality);
            QualityTrackbarChange(quality);
        }
        // A failed probe ends the load like any other failure: the picture is not counted as
        // loaded and the commands that need an output stay as they were.
        if (outcome.failed())
            return; // reported by the model's failed signal
        settings_->write(keys::last, QFileInfo(path).absoluteFilePath());
        setResolutionCaptions(model_.working()->width(), model_.working()->height());
        enablePictureCommands();
    });
}

void TForm1::enablePictureCommands() { commands_.setState(Needs::Picture, true); }

void TForm1::NA1Click() {
    skipOpenDialog_ = true;
    openFiles_.clear();
    const QString last = settings_->read(keys::last);
    if (!last.isEmpty() && QFileInfo(last).isFile()) {
        openFiles_ << last;
        sSpeedButton1Click();
    } else {
        prompts().warning(this, QString::fromUtf8(main_texts::kFileMissing));
        skipOpenDialog_ = false;
    }
}

void TForm1::JvDragDrop1Drop(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    skipOpenDialog_ = true;
    openFiles_ = paths;
    sSpeedButton1Click();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    JvDragDrop1Drop(paths);
}

void TForm1::sSpeedButton5Click() {
    if (!companions_.batch)
        return;
    companions_.batch->show();
    companions_.batch->raise();
    companions_.batch->activateWindow();
}

} // namespace vistrel

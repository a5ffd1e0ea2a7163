// Bringing a picture into the editor: the open handler and its entries.
#include "ui/main/file_commands.h"
#include "core/format_registry.h"
#include "ui/main/output_format_choice.h"

#include "core/encoder_settings.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/quality_bar.h"
#include "ui/main/resize_panel.h"

#include <QFileInfo>
#include <QLabel>
#include <QWidget>

namespace vistrel {

FileCommands::FileCommands(QWidget* window, EditorHost& host, QualityBar& quality, const Widgets& widgets)
    : QObject(window), window_(window), host_(host), quality_(quality), w_(widgets) {}

void FileCommands::open() {
    try {
        openPicture();
    } catch (const std::exception& e) {
        host_.showError(QString::fromUtf8(e.what()));
    }
}

void FileCommands::openGiven(const QString& path, std::function<void(bool)> loaded) {
    openFileName_ = path;
    openFiles_ = {path};
    skipOpenDialog_ = false;
    emit opening();
    loadFile(path, std::move(loaded));
}

void FileCommands::openPicture() {
    emit opening();
    if (openFiles_.size() == 1)
        openFileName_ = openFiles_.first();
    if (!skipOpenDialog_) {
        const QStringList chosen = prompts().openFiles(
            window_, {QString::fromStdString(openFilterText()), openFileName_, true});
        if (chosen.isEmpty())
            return;
        openFiles_ = chosen;
        openFileName_ = chosen.first();
        if (!QFileInfo::exists(openFileName_))
            return;
    }
    skipOpenDialog_ = false;
    if (openFiles_.size() >= 2) {
        emit manyFilesChosen(openFiles_);
        return;
    }
    loadFile(openFileName_);
}

void FileCommands::loadFile(const QString& path, std::function<void(bool)> loaded) {
    // The file is read, decoded and probed on the model's worker. Its bytes become the source
    // stream only once the picture has decoded and its working copy is written: a rejected or
    // broken file leaves the previous picture, its bytes and every command that depends on
    // them whole (also when no picture was loaded).
    SettingsStore& settings = host_.settings();
    EditorModel& model = host_.model();
    const int quality = settings.read(keys::q);
    const ProbeParams params{quality,
                             editorEncoding(settings),
                             false,
                             metaKeepFromSetting(settings.read(keys::meta)),
                             settings.read(keys::srgb),
                             settings.read(keys::bestsubsampling),
                             settings.read(keys::sharp) ? Resample::Sharp : Resample::Bilinear,
                             storedOutputFormat(settings)};
    model.load(path, params, [this, path, quality, loaded](const JobOutcome& outcome) {
        EditorModel& model = host_.model();
        if (outcome.titlePath)
            window_->setWindowTitle(*outcome.titlePath);
        if (outcome.exif)
            emit exifRead();
        if (outcome.source) {
            // What the user is told about this picture stays until the next load.
            w_.loadNotice->setText(outcome.notices.join(QLatin1Char(' ')));
            w_.loadNotice->setToolTip(w_.loadNotice->text());
            const Picture& picture = *model.working();
            w_.resize->setPictureSize(picture.width(), picture.height());
            w_.inputKb->setValue(model.inputKb());
            quality_.startAt(quality);
        }
        // A failed probe ends the load like any other failure: the picture is not counted as
        // loaded and the commands that need an output stay as they were.
        if (outcome.failed()) {
            if (loaded)
                loaded(false);
            return; // reported by the model's failed signal
        }
        picturePath_ = QFileInfo(path).absoluteFilePath();
        pictureFolder_ = QFileInfo(path).absolutePath();
        host_.settings().write(keys::last, picturePath_);
        host_.setResolutionCaptions(model.working()->width(), model.working()->height());
        emit pictureReady();
        if (loaded)
            loaded(true);
    });
}

void FileCommands::openLast() {
    skipOpenDialog_ = true;
    openFiles_.clear();
    const QString last = host_.settings().read(keys::last);
    if (!last.isEmpty() && QFileInfo(last).isFile()) {
        openFiles_ << last;
        open();
    } else {
        prompts().warning(window_, QString::fromUtf8(main_texts::kFileMissing));
        skipOpenDialog_ = false;
    }
}

void FileCommands::openDropped(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    skipOpenDialog_ = true;
    openFiles_ = paths;
    open();
}

} // namespace vistrel

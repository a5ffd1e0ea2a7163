// Taking the result out of the editor (save, export, copy), bringing a picture in by paste,
// and the working copy's move to another temp directory.
#include "ui/main/file_commands.h"
#include "ui/main/output_format_choice.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/quality_bar.h"
#include "ui/main/resize_panel.h"
#include "ui/main/save_target.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>

namespace vistrel {

using namespace main_texts;

QString FileCommands::proposedName(OutputFormat command) const {
    const QString stored = host_.settings().read(keys::savedir);
    QString folder;
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        folder = stored;
    else if (!pictureFolder_.isEmpty())
        folder = pictureFolder_;
    else
        folder = QDir::homePath();
    // The name always differs from the picture's own ("-<format>" is added), so accepting the
    // proposal never writes over the original.
    const QString stem =
        picturePath_.isEmpty() ? QString::fromUtf8(kPastedName) : QFileInfo(picturePath_).completeBaseName();
    return proposedSaveName(folder, stem, command, storedOutputFormat(host_.settings()));
}

void FileCommands::saveOutput(OutputFormat command, std::function<void()> saved) {
    // What is written is the output of the last request: the dialog comes once work still
    // running has ended.
    host_.model().whenIdle([this, command, saved = std::move(saved)] { saveFinishedOutput(command, saved); });
}

void FileCommands::saveFinishedOutput(OutputFormat command, const std::function<void()>& saved) {
    EditorModel& model = host_.model();
    // Without an output (no picture yet, or its probe failed) there is nothing to write.
    if (!model.hasPicture() || model.outputJpeg().empty())
        return;
    const EncodeFormat current = storedOutputFormat(host_.settings());
    using Texts = std::pair<std::string, std::string>;
    const auto [filter, suffix] = command == OutputFormat::Bmp   ? Texts{kBmpFilter, kBmpSuffix}
                                  : command == OutputFormat::Png ? Texts{kPngFilter, kPngSuffix}
                                                                 : saveFilterAndSuffixFor(current);
    const std::optional<QString> chosen = prompts().saveFile(
        window_, {QString::fromStdString(filter), QString::fromStdString(suffix), proposedName(command)});
    if (!chosen)
        return;
    const SaveTarget target = saveTargetFor(*chosen, command, current);
    // The dialog asked about the name it returned; a name that got an extension added is asked
    // about here.
    if (target.path != *chosen && QFileInfo::exists(target.path) &&
        !prompts().question(window_,
                            QString::fromUtf8(kReplaceQuestion).arg(QFileInfo(target.path).fileName())))
        return;
    if (target.probeFormat && *target.probeFormat != current)
        emit formatChosen(*target.probeFormat); // the probe in that format runs before the write
    host_.settings().write(keys::savedir, QFileInfo(target.path).absolutePath());
    model.writeOutput(
        target.written, target.path,
        [this, saved](const JobOutcome& outcome) {
            if (outcome.failed())
                return; // reported by the model's failed signal
            host_.model().markSaved();
            if (saved)
                saved();
        },
        target.probeFormat);
}

void FileCommands::save(std::function<void()> saved) {
    saveOutput(OutputFormat::Jpeg, std::move(saved));
}

bool FileCommands::mayQuit(const std::function<void()>& quit) {
    if (!host_.settings().read(keys::askquit))
        return true;
    // A change still under way is not counted yet: the close is decided once it has arrived.
    if (host_.model().busy() && host_.model().hasPicture()) {
        host_.model().whenIdle(quit);
        return false;
    }
    if (!host_.model().unsaved())
        return true;
    switch (prompts().saveChanges(window_, QString::fromUtf8(kQuitQuestion))) {
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Save:
        save(quit);
        return false;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void FileCommands::exportBmp() {
    saveOutput(OutputFormat::Bmp, {});
}

void FileCommands::exportPng() {
    saveOutput(OutputFormat::Png, {});
}

void FileCommands::copy() {
    // What is copied is the output of the last request.
    host_.model().whenIdle([this] { copyFinishedOutput(); });
}

void FileCommands::copyFinishedOutput() {
    // Before any output there is nothing to copy: the clipboard is left alone.
    const EditorModel& model = host_.model();
    const SharedPicture output = model.output();
    if (model.outputJpeg().empty() || !output || output->empty())
        return;
    // The clipboard gets a read-only image over the decompressed output's own pixels: no copy
    // is made, and the pixels live as long as the clipboard holds them.
    auto* keepAlive = new SharedPicture(output);
    const QImage image(output->data(), output->width(), output->height(), qsizetype(output->stride()),
                       QImage::Format_BGR888, [](void* held) { delete static_cast<SharedPicture*>(held); },
                       keepAlive);
    QApplication::clipboard()->setImage(image);
}

void FileCommands::paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    host_.model().paste(image, quality_.probeParams(), [this](const JobOutcome& outcome) {
        if (!outcome.source)
            return;
        // The pasted picture is a picture of its own: its title, its size, no EXIF data or
        // position, and no file it came from (Save proposes a name of its own).
        const Picture& picture = *host_.model().working();
        picturePath_.clear();
        window_->setWindowTitle(QString::fromUtf8(kPastedTitle).arg(picture.width()).arg(picture.height()) +
                                QStringLiteral(" - ") + QString::fromUtf8(kCaption));
        w_.loadNotice->clear();
        w_.loadNotice->setToolTip(QString());
        w_.resize->setPictureSize(picture.width(), picture.height());
        host_.setResolutionCaptions(picture.width(), picture.height());
        if (outcome.exif)
            emit exifRead();
        emit pictureReady();
        w_.inputKb->setValue(host_.model().inputKb());
    });
}

void FileCommands::moveWorkingCopyWhenIdle(const QString& folder) {
    // The working copy follows the temp directory, so that Undo finds it there, once no job
    // uses the old one any more.
    host_.model().whenIdle([this, folder] { moveWorkingCopy(folder); });
}

void FileCommands::moveWorkingCopy(const QString& folder) {
    // The folder is not created here; when it is missing the next write of the working copy
    // says so.
    EditorModel& model = host_.model();
    const QString oldCopy = model.workingCopyPath();
    const QString newCopy = folder + QLatin1String(paths::kWorkingCopy);
    if (newCopy == oldCopy)
        return;
    QFile old(oldCopy);
    if (QFileInfo(oldCopy).isFile() && QFileInfo(folder).isDir() && old.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = old.readAll();
        old.close();
        try {
            writePrivateFile(newCopy, ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                               std::size_t(bytes.size())));
            QFile::remove(oldCopy);
        } catch (const Error&) {
            // Left to the next write of the working copy.
        }
    }
    model.setWorkingCopyPath(newCopy);
}

} // namespace vistrel

// Taking the result out of the editor (save, export, copy), bringing a picture in by paste,
// and the working copy's move to another temp directory.
#include "ui/main/file_commands.h"
#include "ui/main/output_format_choice.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/safe_file.h"
#include "editor/editor_model.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/quality_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>

#include <algorithm>

namespace vistrel {

using namespace main_texts;

namespace {

// The name with `suffix` (".jpg") in place of its extension; a name without one gets it. Only
// the file's own name is looked at, never a dot in a folder's name.
QString withFormatExtension(const QString& name, const char* suffix) {
    if (name.isEmpty())
        return name;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QDir::separator()));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? name.left(dot) : name;
    return stem + QString::fromUtf8(suffix);
}

} // namespace

void FileCommands::saveOutput(const char* filter, const char* suffix, OutputFormat format) {
    // What is written is the output of the last request: the dialog comes once work still
    // running has ended.
    host_.model().whenIdle([this, filter, suffix, format] { saveFinishedOutput(filter, suffix, format); });
}

void FileCommands::saveFinishedOutput(const char* filter, const char* suffix, OutputFormat format) {
    EditorModel& model = host_.model();
    // Without an output (no picture yet, or its probe failed) there is nothing to write.
    if (!model.hasPicture() || model.outputJpeg().empty())
        return;
    // The dialog is shared: its name field keeps the name last put into it, by a command (Save
    // proposes the opened file) or by the user, also when the dialog is then cancelled. The
    // name proposed carries the extension of the format written, so accepting it never puts
    // PNG or BMP data under a ".jpg" name (the opened original, say).
    if (format == OutputFormat::Jpeg)
        lastDialogName_ = openFileName_;
    lastDialogName_ = withFormatExtension(lastDialogName_, suffix);
    const std::optional<QString> target =
        prompts().saveFile(window_, {QString::fromUtf8(filter), QString::fromUtf8(suffix), lastDialogName_});
    if (!target)
        return;
    lastDialogName_ = *target;
    model.writeOutput(format, *target);
}

void FileCommands::save() {
    // The probe's file, in the format it was written in.
    const auto [filter, suffix] = saveFilterAndSuffixFor(storedOutputFormat(host_.settings()));
    saveOutput(filter.c_str(), suffix.c_str(), OutputFormat::Jpeg);
}

void FileCommands::exportBmp() { saveOutput(kBmpFilter, kBmpSuffix, OutputFormat::Bmp); }

void FileCommands::exportPng() { saveOutput(kPngFilter, kPngSuffix, OutputFormat::Png); }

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
        if (outcome.source) {
            w_.loadNotice->clear();
            w_.loadNotice->setToolTip(QString());
            emit pictureReady();
            w_.inputKb->setValue(host_.model().inputKb());
        }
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

// Taking the result out of the editor (save, export, copy) and bringing a picture in by paste.
#include "ui/main/main_window.h"

#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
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

void TForm1::saveOutput(const char* filter, const char* suffix, OutputFormat format) {
    // What is written is the output of the last request: the dialog comes once work still
    // running has ended.
    model_.whenIdle([this, filter, suffix, format] { saveFinishedOutput(filter, suffix, format); });
}

void TForm1::saveFinishedOutput(const char* filter, const char* suffix, OutputFormat format) {
    // Without an output (no picture yet, or its probe failed) there is nothing to write.
    if (!model_.hasPicture() || model_.outputJpeg().empty())
        return;
    // The dialog is shared: its name field keeps the name last put into it, by a command (Save
    // proposes the opened file) or by the user, also when the dialog is then cancelled. The
    // name proposed carries the extension of the format written, so accepting it never puts
    // PNG or BMP data under a ".jpg" name (the opened original, say).
    if (format == OutputFormat::Jpeg)
        lastDialogName_ = openFileName_;
    lastDialogName_ = withFormatExtension(lastDialogName_, suffix);
    const std::optional<QString> target =
        prompts().saveFile(this, {QString::fromUtf8(filter), QString::fromUtf8(suffix), lastDialogName_});
    if (!target)
        return;
    lastDialogName_ = *target;
    model_.writeOutput(format, *target);
}

void TForm1::sSpeedButton3Click() {
    // The probe's file, in the format it was written in.
    const auto [filter, suffix] = saveFilterAndSuffix();
    saveOutput(filter, suffix, OutputFormat::Jpeg);
}

void TForm1::BMP1Click() { saveOutput(kBmpFilter, kBmpSuffix, OutputFormat::Bmp); }

void TForm1::PNG1Click() { saveOutput(kPngFilter, kPngSuffix, OutputFormat::Png); }

void TForm1::Copy1Click() {
    // What is copied is the output of the last request.
    model_.whenIdle([this] { copyFinishedOutput(); });
}

void TForm1::copyFinishedOutput() {
    // Before any output there is nothing to copy: the clipboard is left alone.
    const SharedPicture output = model_.output();
    if (model_.outputJpeg().empty() || !output || output->empty())
        return;
    // The clipboard gets a read-only image over the decompressed output's own pixels: no copy
    // is made, and the pixels live as long as the clipboard holds them.
    auto* keepAlive = new SharedPicture(output);
    const QImage image(output->data(), output->width(), output->height(), qsizetype(output->stride()),
                       QImage::Format_BGR888, [](void* held) { delete static_cast<SharedPicture*>(held); },
                       keepAlive);
    QApplication::clipboard()->setImage(image);
}

void TForm1::Paste1Click() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    model_.paste(image, probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.source) {
            LoadNotice->clear();
            LoadNotice->setToolTip(QString());
            enablePictureCommands();
            JvgDigits1->setValue(model_.inputKb());
        }
    });
}

} // namespace vistrel

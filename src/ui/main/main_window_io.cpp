// Taking the result out of the editor (save, export, copy) and bringing a picture in by paste.
#include "ui/main/main_window.h"

#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace vistrel {

using namespace main_texts;

void TForm1::saveOutput(const char* filter, const char* suffix, const QString& proposedName,
                        const std::function<void(const QString&)>& write) {
    if (!state_.hasPicture())
        return;
    const std::optional<QString> target =
        prompts().saveFile(this, {QString::fromUtf8(filter), QString::fromUtf8(suffix), proposedName});
    if (!target)
        return;
    lastDialogName_ = *target;
    try {
        write(*target);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::sSpeedButton3Click() {
    saveOutput(kSaveFilter, kSaveSuffix, openFileName_,
               [this](const QString& path) { writeFileAtomically(path, state_.outputJpeg); });
}

void TForm1::BMP1Click() {
    saveOutput(kBmpFilter, kBmpSuffix, lastDialogName_,
               [this](const QString& path) { writeBmpFile(path, decodeJpeg(state_.outputJpeg)); });
}

void TForm1::PNG1Click() {
    saveOutput(kPngFilter, kPngSuffix, lastDialogName_,
               [this](const QString& path) { writePngFile(path, decodeJpeg(state_.outputJpeg)); });
}

void TForm1::Copy1Click() {
    // Before any picture there is nothing to copy: the clipboard is left alone.
    if (state_.outputJpeg.empty())
        return;
    try {
        const Picture output = decodeJpeg(state_.outputJpeg);
        QApplication::clipboard()->setImage(output.asQImage().copy());
    } catch (...) {
        // A failed copy leaves the clipboard as it was, without a message.
    }
}

void TForm1::Paste1Click() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    try {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull())
            throw std::runtime_error("The clipboard's picture cannot be read as a bitmap");
        Picture pasted = Picture::fromQImage(image);
        Bytes stream = encodeBmp(pasted);
        state_.sourceStream = std::move(stream);
        state_.working = std::move(pasted);
        showWorkingPicture();
        enablePictureCommands();
        JvgDigits1->setValue(int(state_.sourceStream.size() / 1024));
        runCompressionProbe();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

} // namespace vistrel

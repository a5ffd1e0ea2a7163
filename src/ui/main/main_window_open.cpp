// Bringing a picture into the editor: the open handler and its entries.
#include "ui/main/main_window.h"

#include "batch/batch_window.h"
#include "core/error.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/probe_texts.h"
#include "core/settings_keys.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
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
    // The file's bytes become the source stream only once the picture has decoded and its
    // working copy is written: a rejected or broken file leaves the previous picture, its
    // bytes and every command that depends on them whole (also when no picture was loaded).
    Bytes bytes = readFile(path);
    if (!path.isEmpty())
        setWindowTitle(QFileInfo(path).absoluteFilePath());

    const PictureKind kind = sniffKind(bytes);
    if (kind != PictureKind::Jpeg && kind != PictureKind::Bmp && kind != PictureKind::Png)
        throw Error(probe_texts::kNotSupported);

    Picture decoded = decodePicture(bytes);
    writeBmpFile(state_.workingCopyPath(), decoded);
    state_.sourceStream = std::move(bytes);
    state_.working = std::move(decoded);

    sSpinEdit1->setText(QString::number(state_.working.width()));
    sSpinEdit2->setText(QString::number(state_.working.height()));
    showWorkingPicture();
    JvgDigits1->setValue(int(state_.sourceStream.size() / 1024));
    QualityTrackbar->setEnabled(true);
    QualityTrackbar->setValue(settings().readInt(keys::q, 74));
    QualityTrackbarChange(QualityTrackbar->value());
    runCompressionProbe();
    settings().writeText(keys::last, QFileInfo(path).absoluteFilePath());
    setResolutionCaptions(state_.working.width(), state_.working.height());
    enablePictureCommands();
    repaint();
    QCoreApplication::processEvents();
}

void TForm1::enablePictureCommands() {
    sPanel1->setEnabled(true);
    for (QToolButton* button : {sSpeedButton3, sSpeedButton9, sSpeedButton4, sSpeedButton8, sSpeedButton7})
        button->setEnabled(true);
    Copyright1->setEnabled(true);
    effectsToolsItem_->setEnabled(true);
    Resize1->setEnabled(true);
    Compressiongraph1->setEnabled(true);
    Multicompress1->setEnabled(true);
}

void TForm1::setResolutionCaptions(int width, int height) {
    const QString caption = QStringLiteral("%1x%2").arg(width).arg(height);
    ResolutionPanel1->setText(caption);
    ResolutionPanel2->setText(caption);
}

void TForm1::NA1Click() {
    skipOpenDialog_ = true;
    openFiles_.clear();
    const QString last = settings().readText(keys::last, QString());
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

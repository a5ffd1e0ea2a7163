// The parts of the editor window: making them, wiring them to the model and to each other, and
// the command handlers that hand each command to its part.
#include "ui/main/main_window.h"

#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/main/edit_commands.h"
#include "ui/main/exif_part.h"
#include "ui/main/file_commands.h"
#include "ui/main/graph_panel.h"
#include "ui/main/language_part.h"
#include "ui/main/live_preview.h"
#include "ui/main/picture_view.h"
#include "ui/main/quality_bar.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace vistrel {

// The parts are made in the order they depend on each other: the quality bar is handed Graf, and
// the file commands take a reference to the quality bar. Moving a line above the part it uses
// would pass on a pointer that is not set yet.
void TForm1::buildParts(QWidget* central) {
    Graf = new GraphPanel(central, this, controls_, *this);
    quality_ = new QualityBar(this, model_, *settings_,
                              {sPanel1, QualityTrackbar, sPanel2, JvgDigits2, sPanel300, sPanel7, SsimPanel, ScorePanel,
                               sPagecontrol2, ScrollBox2, Image2, JvSpecialImage1, Graf});
    live_ = new LivePreview(this, model_, *settings_, ScrollBox2, Image2, sPagecontrol2);
    // This closes a loop between two parts. The quality bar is made before the live preview, so it
    // gets a callback instead of a pointer. The lambda reads live_ when it is called, not here, so
    // a region may be asked for only once live_ has been set.
    quality_->setRegionSource([this](const ProbeParams& params) { return live_->regionFor(params); });
    files_ = new FileCommands(this, *this, *quality_, {LoadNotice, JvgDigits1, ResizePAnel});
    edits_ = new EditCommands(this, *this, EffectsMenu, AmmountPanel, ResizePAnel);
    exif_ = new ExifPart(this, panes_, model_, *settings_, controls_, commands_, sPanel3, GEObutton);

    // The parts do not know each other; these connections are what joins them. They come last
    // because both ends of a connection must already exist.
    connect(files_, &FileCommands::opening, exif_, &ExifPart::hideMap);
    connect(files_, &FileCommands::exifRead, exif_, &ExifPart::showState);
    // The handler passes true each time, so a second picture simply repeats the state the first
    // one set.
    connect(files_, &FileCommands::pictureReady, this, [this] { commands_.setState(Needs::Picture, true); });
    // The chooser follows a format asked for by the name typed in the save dialog.
    connect(files_, &FileCommands::formatChosen, this,
            [this](EncodeFormat format) { FormatComboBox->setCurrentIndex(int(format)); });
    // One signal is connected straight to another: choosing many files re-emits the list as
    // batchWindowWanted, the same signal the batch button emits with an empty list.
    connect(files_, &FileCommands::manyFilesChosen, this, &TForm1::batchWindowWanted);
}

void TForm1::connectModel() {
    connect(&model_, &EditorModel::busyChanged, this, &TForm1::setBusy);
    connect(&model_, &EditorModel::writeProgress, this, &TForm1::showWriteProgress);
    connect(&model_, &EditorModel::delivered, this, &TForm1::endWriteProgress);
    connect(&model_, &EditorModel::inputViewChanged, this, &TForm1::showInputView);
    // Every failed request ends in one error box, whichever command made it.
    connect(&model_, &EditorModel::failed, this, &TForm1::showError);
}

// The pane shows what it was last handed, so this has to run again after each change of the input
// view; the model's inputViewChanged signal does that.
void TForm1::showInputView() { Image1->setPicture(model_.inputView()); }

// Both caption bars get the same text, for example "1920x1080". The chained arg() calls work
// because the first inserted value is digits only and cannot add a new place marker for the
// second.
void TForm1::setResolutionCaptions(int width, int height) {
    const QString caption = QStringLiteral("%1x%2").arg(width).arg(height);
    ResolutionPanel1->setText(caption);
    ResolutionPanel2->setText(caption);
}

ProbeParams TForm1::probeParams() const { return quality_->probeParams(); }
void TForm1::runCompressionProbe() { quality_->probe(); }

// The quality bar's commands.
void TForm1::QualityTrackbarChange(int position) { quality_->sliderMoved(position); }
// A drag reaches the quality bar in two kinds of call: sliderMoved for each change of position and
// sliderReleased once the button is let go.
void TForm1::QualityTrackbarMouseUp() { quality_->sliderReleased(); }
void TForm1::sPagecontrol2Change(int index) { quality_->outputTabChanged(index); }
void TForm1::Differencemap1Toggled(bool shown) { quality_->differenceMapToggled(shown); }
void TForm1::Fittosize1Click() { quality_->fitToSize(); }

void TForm1::Reachscore1Click() { quality_->reachScore(); }

// The file commands.
void TForm1::sSpeedButton1Click() { files_->open(); }
void TForm1::Open1Click() { files_->open(); }
void TForm1::NA1Click() { files_->openLast(); }
// dropEvent calls this too, with the local paths it collected.
void TForm1::JvDragDrop1Drop(const QStringList& paths) { files_->openDropped(paths); }
void TForm1::sSpeedButton3Click() { files_->save(); }
void TForm1::BMP1Click() { files_->exportBmp(); }
void TForm1::PNG1Click() { files_->exportPng(); }
void TForm1::Copy1Click() { files_->copy(); }
void TForm1::Paste1Click() { files_->paste(); }

// Qt delivers a drop only if the drag was accepted on entry. The test here is just for URLs of
// some kind, so a dragged web link gets in as well and is sorted out in dropEvent.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Entries that are not local files are left out, so two files and one web link give two paths.
    // A drop of web links alone passes on an empty list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    JvDragDrop1Drop(paths);
}

// The commands that change the picture.
void TForm1::sSpeedButton4Click() { edits_->showEffectsMenu(); }
void TForm1::sSpeedButton8Click() { edits_->toggleResize(); }
void TForm1::sSpeedButton9Click() { edits_->undo(); }
void TForm1::Addtopicture1Click() { edits_->stamp(); }

// The graph, EXIF and GPS commands.
void TForm1::sSpeedButton7Click() { Graf->toggle(); }

// Goes through the toolbar button's handler, so the menu item and the button share one toggle. It
// works with the button hidden too, because the handler is called directly and not by a click.
void TForm1::Compressiongraph1Click() {
    sSpeedButton7Click();
    Graf->enableCalc();
}

void TForm1::sPanel3Click() { exif_->showInformation(); }
void TForm1::EXIF1Click() { exif_->showInformation(); }
void TForm1::GEObuttonClick() { exif_->toggleMap(); }
void TForm1::GPSinfo1Click() { exif_->clickGpsButton(); }

// The language commands.
void TForm1::Button1Click() { language_->saveTemplate(); }
// Also the first step of Timer1Timer. A std::exception thrown from here at start-up ends in that
// method's error box, and the later start-up steps are skipped.
void TForm1::Button2Click() { language_->loadTexts(); }

// The batch window.
void TForm1::sSpeedButton5Click() { emit batchWindowWanted({}); }

void TForm1::setBatchRunning(bool running) { Graf->setBatchRunning(running); }

// Can be called again after every change of the settings: the folder is acted on only if it
// differs, while the button visibility and the probe are simply redone.
void TForm1::applyStoredSettings() {
    const QString folder = paths::tempDirectory(settings_->read(keys::tempdir, QString()));
    if (folder != tempDirectory_) {
        // The new folder is remembered before the move is requested, so a second call with the
        // same setting finds both equal and requests no second move.
        tempDirectory_ = folder;
        files_->moveWorkingCopyWhenIdle(folder);
    }
    // With nothing stored the default is false, and both toolbar buttons are hidden.
    const bool clasic = settings_->read(keys::clasic, false);
    sSpeedButton8->setVisible(clasic);
    sSpeedButton7->setVisible(clasic);
    // The encoder settings may have changed: the readouts and the file Save writes follow them.
    quality_->probeAgain();
}

// close() delivers the close event before it returns, so the flag must be cleared first for the
// closing code to see it.
void TForm1::endAfterReset() {
    keepWindowPlace_ = false;
    close();
}

} // namespace vistrel

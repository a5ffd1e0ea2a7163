// The compression probe as the editor shows it, the quality slider and the output view switch.
#include "ui/main/main_window.h"

#include "core/readout_texts.h"
#include "core/encoder_settings.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/main/digit_display.h"
#include "ui/main/picture_view.h"

#include <QLabel>
#include <QSlider>
#include <QTabWidget>

namespace vistrel {

namespace {
// The switch has no default branch, which lets a compiler warn when a new SizeColour is not
// handled.
QColor displayColour(SizeColour colour) {
    switch (colour) {
    case SizeColour::Lime:
        return QColor(0, 255, 0);
    case SizeColour::Red:
        return QColor(255, 0, 0);
    case SizeColour::Yellow:
        return QColor(255, 255, 0);
    }
    // Reached only by a value outside the three named ones; it falls back to the same green as
    // Lime.
    return QColor(0, 255, 0);
}
} // namespace

void TForm1::connectModel() {
    connect(&model_, &EditorModel::busyChanged, this, &TForm1::setBusy);
    connect(&model_, &EditorModel::inputViewChanged, this, &TForm1::showInputView);
    connect(&model_, &EditorModel::probed, this, &TForm1::showProbeFigures);
    // Every failed request ends in one error box, whichever command made it.
    connect(&model_, &EditorModel::failed, this, &TForm1::showError);
}

// Takes a snapshot of the slider, the menu switch and the stored settings at the moment of the
// call. The values are matched to ProbeParams by position, so their order here must follow that
// type.
ProbeParams TForm1::probeParams() const {
    return {QualityTrackbar->value(), editorEncoding(*settings_), Differencemap1->isChecked(),
            metaKeepFromSetting(settings_->read(keys::meta)), settings_->read(keys::srgb),
            settings_->read(keys::bestsubsampling),
            settings_->read(keys::sharp) ? Resample::Sharp : Resample::Bilinear, outputFormat()};
}

void TForm1::showInputView() { Image1->setPicture(model_.inputView()); }

// Precondition: the model holds figures, since the result is dereferenced at once. It runs on the
// model's probed signal.
void TForm1::showProbeFigures() {
    const ProbeFigures& figures = *model_.figures();
    // The first tab goes through showOutputPane because the difference map may have to stand in
    // for the output there; the other tab takes the plain output.
    if (sPagecontrol2->currentIndex() == 0)
        showOutputPane();
    else
        JvSpecialImage1->setPicture(model_.output());
    // Slider, text and setting can differ during a drag. What is stored and shown here is the
    // quality the figures belong to, not the slider's present position.
    settings_->write(keys::q, figures.quality);
    sPanel2->setText(qualityText(figures.quality));
    JvgDigits2->setValue(figures.outputKb);
    JvgDigits2->setLitColour(displayColour(figures.colour));
    // Without a ratio text the panel keeps the one from the probe before.
    if (figures.ratioText)
        sPanel300->setText(*figures.ratioText);
    sPanel7->setText(figures.differenceText);
    SsimPanel->setText(ssimText(figures.ssim, QLocale()));
}

// Dragging updates the number only; the probe waits for the release, so passing over many
// positions does not start one for each.
void TForm1::QualityTrackbarChange(int position) { sPanel2->setText(qualityText(position)); }

void TForm1::QualityTrackbarMouseUp() {
    if (!model_.hasPicture() || !sPanel1->isEnabled())
        return;
    runCompressionProbe();
}

void TForm1::runCompressionProbe() {
    model_.probe(probeParams());
}

// The order counts: the preview's picture is copied first, then showOutputPane may cover it with
// the difference map. The new probe then fills whichever tab is current, as showProbeFigures
// checks the index when the result arrives.
void TForm1::sPagecontrol2Change(int) {
    // The "Output picture" tab gets the latest result back from "Preview".
    if (JvSpecialImage1->picture())
        Image2->setPicture(JvSpecialImage1->picture());
    if (Differencemap1->isChecked())
        showOutputPane();
    if (model_.hasPicture())
        runCompressionProbe();
}

void TForm1::setResolutionCaptions(int width, int height) {
    const QString caption = QStringLiteral("%1x%2").arg(width).arg(height);
    ResolutionPanel1->setText(caption);
    ResolutionPanel2->setText(caption);
}

} // namespace vistrel

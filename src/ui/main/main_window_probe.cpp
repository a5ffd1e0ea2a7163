// The compression probe as the editor runs it, the quality slider and the output view switch.
#include "ui/main/main_window.h"

#include "core/compression_probe.h"
#include "core/memory_trim.h"
#include "core/readout_texts.h"
#include "core/settings_keys.h"
#include "ui/main/digit_display.h"

#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTabWidget>

namespace vistrel {

namespace {
QColor displayColour(SizeColour colour) {
    switch (colour) {
    case SizeColour::Lime:
        return QColor(0, 255, 0);
    case SizeColour::Red:
        return QColor(255, 0, 0);
    case SizeColour::Yellow:
        return QColor(255, 255, 0);
    }
    return QColor(0, 255, 0);
}
} // namespace

void TForm1::showWorkingPicture() { Image1->setPicture(std::make_shared<const Picture>(state_.working)); }

void TForm1::QualityTrackbarChange(int position) { sPanel2->setText(qualityText(position)); }

void TForm1::QualityTrackbarMouseUp() {
    if (!state_.hasPicture() || !sPanel1->isEnabled())
        return;
    runCompressionProbe();
}

void TForm1::runCompressionProbe() {
    setBusy(true);
    const bool progressive = settings().readBool(keys::progressive, true);
    const int quality = QualityTrackbar->value();
    ProbeResult result;
    try {
        const SharedPicture shown = Image1->picture();
        result = vistrel::runCompressionProbe(state_.working, shown ? *shown : Picture(), quality, progressive,
                                              JvgDigits1->value(), QLocale());
    } catch (const std::exception& e) {
        setBusy(false);
        showError(QString::fromUtf8(e.what()));
        return;
    }
    auto decoded = std::make_shared<const Picture>(std::move(result.decoded));
    if (sPagecontrol2->currentIndex() == 0)
        Image2->setPicture(decoded);
    else
        JvSpecialImage1->setPicture(decoded);
    settings().writeInt(keys::q, quality);
    sPanel2->setText(qualityText(quality));
    state_.outputJpeg = std::move(result.jpeg);
    JvgDigits2->setValue(result.outputKb);
    JvgDigits2->setLitColour(displayColour(result.colour));
    if (result.ratioText)
        sPanel300->setText(*result.ratioText);
    sPanel7->setText(result.differenceText);
    setBusy(false);
    trimMemory();
}

void TForm1::sPagecontrol2Change(int) {
    // The "Output picture" tab gets the latest result back from "Preview".
    if (JvSpecialImage1->picture())
        Image2->setPicture(JvSpecialImage1->picture());
    if (state_.hasPicture())
        runCompressionProbe();
}

} // namespace vistrel

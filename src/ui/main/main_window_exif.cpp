// The editor's compression graph panel, EXIF information and GPS view: building them, the EXIF
// step's controls and the handlers of their toolbar buttons and menu items.
#include "ui/main/main_window.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "exif/exif_state.h"
#include "ui/common/prompts.h"
#include "ui/main/gps_view.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace vistrel {

using namespace main_texts;

void TForm1::buildGraphAndGps(QWidget* central) {
    Graf = new GraphPanel(central, this, controls_, *this);
    // The GPS view lies over the two picture panes, never over the bars around them.
    sGroupBox1 = new GpsView(panes_, controls_);

    // A click on the graph picks its quality as a release of the slider there would.
    connect(Graf, &GraphPanel::qualityChosen, this, [this](int quality) {
        if (!QualityTrackbar->isEnabled())
            return;
        QualityTrackbar->setValue(quality);
        QualityTrackbarMouseUp();
    });
    connect(QualityTrackbar, &QSlider::valueChanged, Graf, &GraphPanel::markQuality);
    Graf->markQuality(QualityTrackbar->value());
}

void TForm1::showExifState() {
    const exif::ExifState& state = model_.exif();
    sPanel3->setText(QString::fromUtf8(state.hasExif() ? kExifPresent : kNA));
    commands_.setState(Needs::Exif, state.hasExif());
    commands_.setState(Needs::Position, state.hasPosition());
}

void TForm1::sSpeedButton7Click() { Graf->toggle(); }

void TForm1::Compressiongraph1Click() {
    sSpeedButton7Click();
    Graf->enableCalc();
}

void TForm1::sPanel3Click() {
    if (!model_.exif().hasExif())
        return;
    prompts().information(this, exif::infoMessage(model_.exif().record));
}

void TForm1::EXIF1Click() { sPanel3Click(); }

void TForm1::GEObuttonClick() {
    sGroupBox1->toggle(exif::mapAddress(settings_->read(keys::mapurl), model_.exif().gps));
}

void TForm1::GPSinfo1Click() { GEObutton->click(); }

} // namespace vistrel

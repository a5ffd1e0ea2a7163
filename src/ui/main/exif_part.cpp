// The editor's EXIF information and GPS view: the EXIF step's controls and the handlers of
// their toolbar button and menu items.
#include "ui/main/exif_part.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "exif/exif_state.h"
#include "ui/common/prompts.h"
#include "ui/main/command_table.h"
#include "ui/main/gps_view.h"
#include "ui/main/main_window_texts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace vistrel {

using namespace main_texts;

ExifPart::ExifPart(QWidget* window, QWidget* panes, EditorModel& model, SettingsStore& settings,
                   ControlBuilder& controls, CommandSet& commands, QLabel* readout, QToolButton* gpsButton)
    : QObject(window), window_(window), model_(model), settings_(settings), commands_(commands), readout_(readout),
      gpsButton_(gpsButton),
      // The GPS view lies over the two picture panes, never over the bars around them.
      view_(new GpsView(panes, controls)) {
    readout_->installEventFilter(this);
}

bool ExifPart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == readout_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &ExifPart::showInformation); // the box after the release
    return QObject::eventFilter(watched, event);
}

void ExifPart::showState() {
    const exif::ExifState& state = model_.exif();
    readout_->setText(QString::fromUtf8(state.hasExif() ? kExifPresent : kNA));
    commands_.setState(Needs::Exif, state.hasExif());
    commands_.setState(Needs::Position, state.hasPosition());
}

void ExifPart::showInformation() {
    if (!model_.exif().hasExif())
        return;
    prompts().information(window_, exif::infoMessage(model_.exif().record));
}

void ExifPart::toggleMap() { view_->toggle(exif::mapAddress(settings_.read(keys::mapurl), model_.exif().gps)); }

void ExifPart::clickGpsButton() { gpsButton_->click(); }

void ExifPart::hideMap() { view_->hide(); }

} // namespace vistrel

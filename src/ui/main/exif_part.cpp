// The editor's EXIF information and GPS view: the EXIF step's controls and the handlers of
// their toolbar button and menu items.
#include "ui/main/exif_part.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "core/srgb_convert.h"
#include "editor/editor_model.h"
#include "exif/exif_state.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_services.h"
#include "ui/main/command_table.h"
#include "ui/main/gps_view.h"
#include "ui/main/main_window_texts.h"

#include <QClipboard>
#include <QGuiApplication>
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
    if (!state.hasPosition())
        view_->hide(); // no map of a position the picture does not have
}

void ExifPart::showInformation() {
    if (!model_.exif().hasExif())
        return;
    const exif::ExifRecord& record = model_.exif().record;
    const SharedMetadata& metadata = model_.metadata();
    const QString profile =
        metadata ? QString::fromStdString(colourProfileName(ByteView(metadata->icc))) : QString();
    const QString message = exif::infoMessage(record, profile);
    const QString position = exif::positionText(record.values);
    if (position.isEmpty()) {
        prompts().information(window_, message);
        return;
    }
    const int action = prompts().informationWithActions(
        window_, message, {QString::fromUtf8(kCopyPosition), QString::fromUtf8(kOpenInBrowser)});
    if (action == 0)
        QGuiApplication::clipboard()->setText(position);
    else if (action == 1 && mapAllowed())
        shell::openTarget(exif::mapAddress(settings_.read(keys::mapurl), model_.exif().gps));
}

bool ExifPart::mapAllowed() {
    if (settings_.read(keys::mapconsent))
        return true;
    if (!prompts().question(window_, QString::fromUtf8(kMapConsent).arg(settings_.read(keys::mapurl))))
        return false;
    settings_.write(keys::mapconsent, true);
    return true;
}

void ExifPart::toggleMap() {
    const exif::ExifState& state = model_.exif();
    const QString position = exif::positionText(state.record.values);
    view_->setPosition(position.isEmpty() ? state.gps.lines.join(QLatin1Char('\n')) : position);
    // Hiding the view sends nothing; showing it sends the position only with the user's consent.
    if (view_->isHidden() && !mapAllowed()) {
        view_->toggleWithoutMap(QString::fromUtf8(kMapNotSent));
        return;
    }
    view_->toggle(exif::mapAddress(settings_.read(keys::mapurl), state.gps));
}

void ExifPart::clickGpsButton() { gpsButton_->click(); }

void ExifPart::hideMap() { view_->hide(); }

} // namespace vistrel

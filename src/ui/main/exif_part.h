#pragma once
// The EXIF and GPS part of the editor: the EXIF readout in the input caption bar (a click shows
// the information), the GPS view over the picture panes and its button and menu item, and what
// the EXIF state of a loaded picture enables.
#include <QObject>

class QLabel;
class QToolButton;
class QWidget;

namespace vistrel {

class CommandSet;
class ControlBuilder;
class EditorModel;
class GpsView;
class SettingsStore;

class ExifPart : public QObject {
    Q_OBJECT
public:
    // `panes` holds the two picture panes, which the GPS view lies over; `readout` is the EXIF
    // readout, `gpsButton` the GPS view's button.
    ExifPart(QWidget* window, QWidget* panes, EditorModel& model, SettingsStore& settings, ControlBuilder& controls,
             CommandSet& commands, QLabel* readout, QToolButton* gpsButton);

    // The model's EXIF state: the readout's text and what it enables.
    void showState();
    // The EXIF information box (when the picture has EXIF data).
    void showInformation();
    // The GPS view of the picture's position, or away when it is shown.
    void toggleMap();
    // The menu item: as a click on the GPS button (which is disabled without a position).
    void clickGpsButton();
    // The GPS view gives the panes back.
    void hideMap();
    // Whether the position may be sent to the map site: asked once, until the user agrees.
    bool mapAllowed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    EditorModel& model_;
    SettingsStore& settings_;
    CommandSet& commands_;
    QLabel* readout_;
    QToolButton* gpsButton_;
    GpsView* view_;
};

} // namespace vistrel

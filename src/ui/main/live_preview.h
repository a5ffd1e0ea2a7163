#pragma once
// The output pane while the quality changes: the region of the output the pane shows is asked
// for with each probe and drawn over the older output as soon as it is there, before the whole
// output lands. Off with the "livepreview" setting, for other formats than JPEG, on the
// "Preview" tab and over the difference map.
#include "core/jpeg_region.h"
#include "editor/editor_types.h"

#include <QObject>

#include <optional>

class QScrollArea;
class QTabWidget;

namespace vistrel {

class EditorModel;
class PictureView;
class SettingsStore;

class LivePreview : public QObject {
    Q_OBJECT
public:
    // Above this share of the picture the pane shows, the whole probe is as quick.
    static constexpr double kMostOfPicture = 0.4;

    LivePreview(QObject* parent, EditorModel& model, SettingsStore& settings, QScrollArea* outputBox,
                PictureView* output, QTabWidget* outputTabs);

    // The part of the output picture the pane shows now, for a probe with these parameters;
    // nothing when no region is to be shown first.
    std::optional<PixelRect> regionFor(const ProbeParams& params) const;

private:
    void show(int quality, PixelRect rect, const SharedPicture& pixels);
    bool showsOutput() const;

    EditorModel& model_;
    SettingsStore& settings_;
    QScrollArea* box_;
    PictureView* view_;
    QTabWidget* tabs_;
};

} // namespace vistrel

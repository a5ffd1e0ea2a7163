#include "ui/main/live_preview.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "ui/main/picture_view.h"

#include <QScrollArea>
#include <QTabWidget>

#include <cmath>

namespace vistrel {

LivePreview::LivePreview(QObject* parent, EditorModel& model, SettingsStore& settings, QScrollArea* outputBox,
                         PictureView* output, QTabWidget* outputTabs)
    : QObject(parent), model_(model), settings_(settings), box_(outputBox), view_(output), tabs_(outputTabs) {
    connect(&model_, &EditorModel::regionReady, this, &LivePreview::show);
}

bool LivePreview::showsOutput() const {
    // The output of the working picture, at its size (not the difference map, not a picture
    // about to be replaced by one of another size).
    const SharedPicture& shown = view_->picture();
    const SharedPicture& working = model_.working();
    return tabs_->currentIndex() == 0 && shown && working && shown == model_.output() &&
           shown->width() == working->width() && shown->height() == working->height();
}

std::optional<PixelRect> LivePreview::regionFor(const ProbeParams& params) const {
    if (!settings_.read(keys::livepreview) || params.format != EncodeFormat::Jpeg || !showsOutput())
        return std::nullopt;
    const Picture& picture = *view_->picture();
    const double zoom = view_->zoom(); // widget pixels per picture pixel
    // The view sits at its place in the viewport: scrolled (negative) or centred (positive).
    const int left = -view_->x();
    const int top = -view_->y();
    const QSize room = box_->viewport()->size();
    const int x0 = int(std::floor(left / zoom));
    const int y0 = int(std::floor(top / zoom));
    const int x1 = int(std::ceil((left + room.width()) / zoom));
    const int y1 = int(std::ceil((top + room.height()) / zoom));
    const PixelRect visible = clipToPicture({x0, y0, x1 - x0, y1 - y0}, picture.width(), picture.height());
    if (visible.empty() ||
        double(visible.width) * visible.height > kMostOfPicture * double(picture.width()) * picture.height())
        return std::nullopt;
    return visible;
}

void LivePreview::show(int, PixelRect rect, const SharedPicture& pixels) {
    if (showsOutput())
        view_->setPatch(QRect(rect.x, rect.y, rect.width, rect.height), pixels);
}

} // namespace vistrel

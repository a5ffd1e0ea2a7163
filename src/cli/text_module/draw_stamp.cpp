// The text module of vistrel-cli: the stamp's drawing, with the QGuiApplication it needs.
#include "cli/stamp_drawing.h"
#include "cli/text_module/offscreen_gui.h"

#include "core/app_paths.h"
#include "imaging/stamp.h"

#include <exception>

extern "C" __attribute__((visibility("default"))) bool
vistrelCliDrawStamp(vistrel::cli::StampDrawing& drawing) {
    using namespace vistrel;
    static_assert(std::is_same_v<decltype(&vistrelCliDrawStamp), cli::DrawStampFunction>);
    try {
        const cli::OffscreenGui gui("vistrel-cli");
        const QString fontRecord = paths::programFolder() + QLatin1String(paths::kFontRecordFile);
        StampFont font;
        stampCopyright(*drawing.picture, drawing.text, drawing.position, drawing.autoColour, fontRecord,
                       font);
        return true;
    } catch (const std::exception& e) {
        drawing.error = e.what();
    } catch (...) {
        drawing.error = "Text drawing failed";
    }
    return false;
}

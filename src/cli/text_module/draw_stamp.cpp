// The text module of vistrel-cli: the stamp's drawing, with the QGuiApplication it needs.
#include "cli/stamp_drawing.h"
#include "cli/text_module/offscreen_gui.h"

#include "core/app_paths.h"
#include "imaging/stamp.h"

#include <QGuiApplication>

#include <exception>
#include <optional>

namespace {

// The font record (beside the program in a portable copy, in the user's folder once installed), read once for the whole process: a batch stamps every
// picture with the same font, so the file is not read again for each of them.
const vistrel::StampFont& recordedFont() {
    static const vistrel::StampFont font = [] {
        vistrel::StampFont read;
        vistrel::readFontRecord(vistrel::paths::fontRecordPath(), read);
        return read;
    }();
    return font;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool
vistrelCliDrawStamp(vistrel::cli::StampDrawing& drawing) {
    using namespace vistrel;
    static_assert(std::is_same_v<decltype(&vistrelCliDrawStamp), cli::DrawStampFunction>);
    try {
        std::optional<cli::OffscreenGui> gui; // only when no application was started for us
        if (!qGuiApp)
            gui.emplace("vistrel-cli");
        StampFont font = recordedFont();
        drawCopyright(*drawing.picture, drawing.text, drawing.position, drawing.autoColour, font);
        return true;
    } catch (const std::exception& e) {
        drawing.error = e.what();
    } catch (...) {
        drawing.error = "Text drawing failed";
    }
    return false;
}

extern "C" __attribute__((visibility("default"))) bool vistrelCliStartText(std::string& error) {
    using namespace vistrel;
    static_assert(std::is_same_v<decltype(&vistrelCliStartText), cli::StartTextFunction>);
    try {
        // Never destroyed: worker threads may draw until the process ends.
        static const cli::OffscreenGui* const gui = new cli::OffscreenGui("vistrel-cli");
        (void)gui;
        return qGuiApp != nullptr;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Text drawing failed";
    }
    return false;
}

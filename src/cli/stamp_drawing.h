#pragma once
// The one call between vistrel-cli and its text module. Drawing the stamp is the only work of
// vistrel-cli that needs Qt Gui, and loading Qt Gui with the libraries it brings costs a process
// more than the whole probe of a small picture; so the drawing lives in a module of its own
// ("vistrel-cli-text.so" beside the program), which only `stamp` loads.
#include "core/picture.h"

#include <QString>

#include <string>

namespace vistrel::cli {

struct StampDrawing {
    Picture* picture = nullptr;
    QString text;
    int position = 0;
    bool autoColour = false;
    std::string error; // the failure's message when the call returns false
};

// Draws the copyright stamp on the picture with the font record of the program folder, on Qt's
// offscreen platform; false with the message in drawing.error on failure.
using DrawStampFunction = bool (*)(StampDrawing& drawing);

// Makes the module's offscreen QGuiApplication for the rest of the process (the batch stamps on
// several worker threads at once, and text can only be drawn while that application lives);
// later draws use it instead of making their own. Call on the main thread before any other Qt
// application object exists. False with the message in error on failure.
using StartTextFunction = bool (*)(std::string& error);

inline constexpr char kTextModuleFile[] = "vistrel-cli-text.so";
inline constexpr char kStartTextSymbol[] = "vistrelCliStartText";
inline constexpr char kDrawStampSymbol[] = "vistrelCliDrawStamp";

} // namespace vistrel::cli

#pragma once
// The editor's side of the copyright stamp: its settings in the settings store and the font
// record beside the program. The stamp itself (imaging/stamp.h) takes all of these as values.
#include "imaging/stamp.h"

#include <QString>

namespace vistrel {

class SettingsStore;

// "font.ini" in the program folder.
QString fontRecordPath();

// The stamp's settings: "cptext" (default "By Ostrik"), "cpos" (1), "autocolor" (false).
struct StampSettings {
    QString text;
    int position = kStampUpLeft;
    bool autoColour = false;
};
// Reads the stamp's settings now (main thread only).
StampSettings readStampSettings(const SettingsStore& settings);

} // namespace vistrel

/*
 * Gathers the stamp's values from the settings store into one struct, a snapshot that later writes
 * to the store do not change.
 */
#include "stamp_settings.h"

#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"

namespace vistrel {

QString fontRecordPath() {
    return paths::fontRecordPath();
}

StampSettings readStampSettings(const SettingsStore& settings) {
    StampSettings result;
    result.text = settings.read(keys::cptext);
    result.position = settings.read(keys::cpos);
    result.autoColour = settings.read(keys::autocolor);
    return result;
}

} // namespace vistrel

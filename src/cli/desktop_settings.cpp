/*
 * Answers each key from the settings store when --settings was given and from the key's own
 * fallback otherwise, in which case the store is never opened.
 */
#include "cli/desktop_settings.h"

#include "cli/command.h"
#include "core/settings_store.h"

namespace vistrel::cli {

// Defined here, where SettingsStore is complete: the header only forward-declares it, and
// destroying a unique_ptr needs the full type.
DesktopSettings::DesktopSettings() = default;
DesktopSettings::~DesktopSettings() = default;

const SettingsStore& DesktopSettings::store() const {
    if (!store_) {
        store_ = std::make_unique<SettingsStore>();
        warnAboutSettings(*store_);
    }
    return *store_;
}

void DesktopSettings::declare(CLI::App& app, const std::string& uses) {
    app.add_flag("--settings", given_,
                 "read " + uses + " from the desktop program's settings; without it the documented defaults apply");
}

QString DesktopSettings::read(const keys::TextKey& key) const {
    return given_ ? store().read(key) : QString::fromUtf8(key.fallback);
}

int DesktopSettings::read(const keys::IntKey& key) const {
    return given_ ? store().read(key) : key.fallback;
}

bool DesktopSettings::read(const keys::BoolKey& key) const {
    return given_ ? store().read(key) : key.fallback;
}

} // namespace vistrel::cli

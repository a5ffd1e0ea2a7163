#pragma once
// The desktop program's settings as the command line sees them: read only when --settings is
// given. Without it every key reads as its documented default, so one command gives the same
// files on every account and machine, whatever the desktop program was last set to.
#include "core/settings_keys.h"

#include <CLI/App.hpp>

#include <QString>

#include <memory>

namespace vistrel {
class SettingsStore;
}

namespace vistrel::cli {

class DesktopSettings {
public:
    // Puts --settings on the app; `uses` names what the settings give this command.
    void declare(CLI::App& app, const std::string& uses);

    bool given() const { return given_; }
    QString read(const keys::TextKey& key) const;
    int read(const keys::IntKey& key) const;
    bool read(const keys::BoolKey& key) const;

    DesktopSettings();
    ~DesktopSettings();

private:
    // The store, opened on the first read (a notice about its file is printed then).
    const SettingsStore& store() const;

    bool given_ = false;
    mutable std::unique_ptr<SettingsStore> store_;
};

} // namespace vistrel::cli

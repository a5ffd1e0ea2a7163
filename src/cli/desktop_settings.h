#pragma once
// The desktop program's settings as the command line sees them: read only when --settings is
// given. Without it every key reads as its documented default, so one command gives the same
// files on every account and machine, whatever the desktop program was last set to.
#include "core/settings_keys.h"

#include <CLI/App.hpp>

#include <QString>

namespace vistrel::cli {

class DesktopSettings {
public:
    // Puts --settings on the app; `uses` names what the settings give this command.
    void declare(CLI::App& app, const std::string& uses);

    bool given() const { return given_; }
    QString read(const keys::TextKey& key) const;
    int read(const keys::IntKey& key) const;
    bool read(const keys::BoolKey& key) const;

private:
    bool given_ = false;
};

} // namespace vistrel::cli

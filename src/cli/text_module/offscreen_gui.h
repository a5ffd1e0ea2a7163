#pragma once
// The QGuiApplication of a subcommand that draws text (the stamp). It always runs on Qt's
// offscreen platform, whatever QT_QPA_PLATFORM says, so vistrel-cli never needs a display, and
// it keeps Qt's notice about an unset XDG_RUNTIME_DIR (nothing here uses a runtime folder) off
// stderr; every other message of Qt goes out as before.
#include <memory>

class QGuiApplication;

namespace vistrel::cli {

class OffscreenGui {
public:
    explicit OffscreenGui(const char* programName);
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;
    ~OffscreenGui();

private:
    // Qt keeps references to argc and argv for the application's lifetime. Only the program
    // name and the platform are passed: the user's arguments are not Qt's to interpret.
    int argc_ = 3;
    char* argv_[4] = {};
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace vistrel::cli

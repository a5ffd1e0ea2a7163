#include "cli/text_module/offscreen_gui.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace vistrel::cli {

namespace {

char kPlatformOption[] = "-platform";
char kOffscreen[] = "offscreen";

QtMessageHandler previousHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler) {
        previousHandler(type, context, message);
        return;
    }
    std::fputs((qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit().constData(), stderr);
}

} // namespace

OffscreenGui::OffscreenGui(const char* programName) {
    argv_[0] = const_cast<char*>(programName);
    argv_[1] = kPlatformOption; // overrides QT_QPA_PLATFORM
    argv_[2] = kOffscreen;
    // A platform theme named in the environment belongs to a desktop session, not to drawing
    // offscreen; the offscreen platform draws without OpenGL, so it needs no X server either.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    previousHandler = qInstallMessageHandler(&filterMessages);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenGui::~OffscreenGui() {
    app_.reset();
    qInstallMessageHandler(previousHandler);
}

} // namespace vistrel::cli

#include "ui/common/program_icon.h"

#include <QApplication>

// Resources of a static library are registered by name, outside any namespace.
static void registerIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace vistrel {

QIcon programIcon() {
    registerIconResources();
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(kDesktopId), builtIn);
}

void applyProgramIcon(QApplication& application) {
    application.setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
}

} // namespace vistrel

/*
 * Picks the folder the program writes to and derives the temp and language folders from it. An
 * explicit override comes first, then an automatic choice made once and remembered in a static.
 * Folder strings built here end with '/', so callers append a file name directly. The automatic
 * choice may ask Qt for the executable's folder, so the QCoreApplication should exist before the
 * first call.
 */
#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vistrel::paths {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withSeparator(QString folder) {
    if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += u'/';
    return folder;
}

QString automaticFolder() {
    const QString fromEnvironment = qEnvironmentVariable("VISTREL_PROGRAM_DIR");
    if (!fromEnvironment.isEmpty())
        return withSeparator(fromEnvironment);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable())
        return withSeparator(executableFolder);
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return withSeparator(data);
}
} // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    // Initialised only when a call gets here without an override, so a folder set earlier does not
    // fix the automatic choice. Later changes to the environment variable have no effect.
    static const QString folder = automaticFolder();
    return folder;
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder.isEmpty() ? QString() : withSeparator(folder); }

QString tempDirectory(const QString& tempdirSetting) {
    if (!tempdirSetting.isEmpty())
        return tempdirSetting + u'/';
    return programFolder() + QStringLiteral("temp/");
}

void ensureFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkdir(dir.absolutePath());
}

QStringList languageFolders() {
    QStringList folders{programFolder() + QLatin1String(kLanguageFolder)};
    const QString besideExecutable = withSeparator(QCoreApplication::applicationDirPath()) + QLatin1String(kLanguageFolder);
    // In portable use the program folder is the executable's folder; the check keeps it from being
    // searched twice.
    if (!folders.contains(besideExecutable))
        folders << besideExecutable;
    // An installed program finds its read-only data in <prefix>/share/vistrel beside <prefix>/bin.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/vistrel/")) +
                              u'/' + QLatin1String(kLanguageFolder);
    // cleanPath resolves the ".." and drops the trailing slash: /usr/bin gives
    // /usr/share/vistrel/Language.
    if (!folders.contains(installed))
        folders << installed;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
        const QString folder = withSeparator(data) + QLatin1String(kLanguageFolder);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

} // namespace vistrel::paths

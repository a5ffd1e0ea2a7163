#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel::paths {

namespace {

QString withSeparator(QString folder) {
    if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += u'/';
    return folder;
}

QString language(const QString& folder) { return withSeparator(folder) + QLatin1String(kLanguageFolder); }

void appendOnce(QStringList& list, const QString& entry) {
    const QString clean = QDir::cleanPath(entry);
    if (!list.contains(clean))
        list << clean;
}

// The user's home: HOME when it is an absolute path, otherwise the account's home folder
// (a service started without HOME must not end up writing below "/").
QString homeFolder(const EnvironmentLookup& environment) {
    const QString home = environment("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home;
#ifdef Q_OS_UNIX
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && account->pw_dir[0] == '/')
        return QFile::decodeName(account->pw_dir);
#endif
    return QDir::homePath();
}

// A per-user base folder: the variable when it holds an absolute path, otherwise `fallback`
// below the home. Relative values are ignored, as the XDG rules ask.
QString userBase(const EnvironmentLookup& environment, const char* variable, const char* fallback) {
    const QString value = environment(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return withSeparator(value);
    return withSeparator(homeFolder(environment)) + QLatin1String(fallback) + u'/';
}

Folders portableFolders(const QString& program) {
    Folders result;
    result.layout = Layout::Portable;
    result.program = program;
    result.work = program;
    result.log = program;
    result.config = program;
    appendOnce(result.languages, language(program));
    return result;
}

// Creates `folder` and its missing parents, each new level private to the user.
void makePrivatePath(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || QFileInfo(clean).isDir())
        return;
#ifndef Q_OS_UNIX
    QDir().mkpath(clean);
#else
    QString partial;
    for (const QString& part : clean.split(u'/')) {
        partial += part;
        if (!partial.isEmpty() && !QFileInfo(partial).isDir()) {
            const QByteArray native = QFile::encodeName(partial);
            if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
                return;
        }
        partial += u'/';
    }
#endif
}

// A per-user folder of the installed layout exists before anything is written into it.
QString ensured(const QString& folder) {
    if (folders().layout == Layout::Installed)
        makePrivatePath(folder);
    return folder;
}

// The test override, decided when it is set; read from worker threads too.
std::optional<Folders>& overrideFolders() {
    static std::optional<Folders> chosen;
    return chosen;
}

QString runningExecutableFolder() {
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath());
    // No application object (the command line runs without one): the kernel's link.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    return target.isEmpty() ? QString() : withSeparator(QFileInfo(target).absolutePath());
}

} // namespace

Folders decideFolders(const QString& executableFolder, const EnvironmentLookup& environment) {
    const QString executable = withSeparator(executableFolder);
    const QString chosen = environment("VISTREL_PROGRAM_DIR");
    if (!chosen.isEmpty())
        return portableFolders(withSeparator(chosen));
    if (QFileInfo(executable + QLatin1String(kPortableMarker)).isFile())
        return portableFolders(executable);

    const QString sub = QLatin1String(kUserSubfolder) + u'/';
    Folders result;
    result.layout = Layout::Installed;
    result.program = executable;
    result.work = userBase(environment, "XDG_CACHE_HOME", ".cache") + sub;
    result.log = userBase(environment, "XDG_STATE_HOME", ".local/state") + sub;
    result.config = userBase(environment, "XDG_CONFIG_HOME", ".config") + sub;
    result.textTemplate = result.config;
    // The user's own language files first, then the installation's (<prefix>/share beside
    // <prefix>/bin), then the system's data folders.
    appendOnce(result.languages, language(userBase(environment, "XDG_DATA_HOME", ".local/share") + sub));
    appendOnce(result.languages, language(executable + QStringLiteral("../share/") + sub));
    QString dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& base : dataDirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(base))
            appendOnce(result.languages, language(withSeparator(base) + sub));
    return result;
}

const Folders& folders() {
    if (overrideFolders())
        return *overrideFolders();
    static const Folders automatic = decideFolders(runningExecutableFolder(), [](const char* name) {
        return qEnvironmentVariable(name);
    });
    return automatic;
}

void setProgramFolder(const QString& folder) {
    if (folder.isEmpty())
        overrideFolders().reset();
    else
        overrideFolders() = portableFolders(withSeparator(folder));
}

QString executableFolder() { return runningExecutableFolder(); }

QString programFolder() { return ensured(folders().work); }
QString logFolder() { return ensured(folders().log); }
QString configFolder() { return ensured(folders().config); }

QString fontRecordPath() { return configFolder() + QLatin1String(kFontRecordFile); }
QString errorLogPath() { return logFolder() + QLatin1String(kErrorLogFile); }

QString templateFolder() {
    if (folders().textTemplate.isEmpty())
        return withSeparator(QDir::currentPath());
    return ensured(folders().textTemplate);
}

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
    const Folders& chosen = folders();
    if (chosen.layout == Layout::Installed || chosen.program == executableFolder())
        return chosen.languages;
    // A program folder chosen elsewhere that holds no language folder of its own (any letter
    // case) reads the one shipped beside the executable.
    const QStringList own = QDir(chosen.program).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : own)
        if (name.compare(QLatin1String(kLanguageFolder), Qt::CaseInsensitive) == 0)
            return chosen.languages;
    return {language(executableFolder())};
}

} // namespace vistrel::paths

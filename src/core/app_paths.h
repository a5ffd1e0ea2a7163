#pragma once
// Where the program keeps the files it writes ("temp/", "error.log", "font.ini", the language
// template, the downloaded installer) and where it finds its language files.
//
// Two layouts, decided once per process by decideFolders():
// - portable: a build tree or an unpacked copy, recognised by the marker file kPortableMarker
//   beside the executable. Everything lives in the program folder, the executable's own.
// - installed: everything else, whoever runs it (root too). Nothing is written beside the
//   executable; each kind of file goes to its per-user XDG folder, in a "vistrel" subfolder.
#include <QString>
#include <QStringList>

#include <functional>

namespace vistrel::paths {

enum class Layout { Portable, Installed };

// The folders of one layout, each ending with '/'.
struct Folders {
    Layout layout = Layout::Portable;
    QString program;      // the executable's folder
    QString work;         // "temp/" and the downloaded installer ($XDG_CACHE_HOME/vistrel)
    QString log;          // "error.log" ($XDG_STATE_HOME/vistrel)
    QString config;       // "font.ini" ($XDG_CONFIG_HOME/vistrel)
    QString textTemplate; // the language template; empty: the current folder
    QStringList languages; // language folders, searched in this order and merged by name
};

// Reads one environment variable; empty when unset.
using EnvironmentLookup = std::function<QString(const char* name)>;

// Decides the layout and its folders for an executable in `executableFolder`. The portable
// layout needs the marker file there, or VISTREL_PROGRAM_DIR naming the program folder. The
// installed layout follows XDG_CACHE_HOME, XDG_STATE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_DATA_DIRS, each falling back to its default under HOME when unset, empty or relative
// (and HOME, when it is unset or relative, to the account's home folder).
// Creates nothing.
Folders decideFolders(const QString& executableFolder, const EnvironmentLookup& environment);

// The folders of this process: decideFolders() for the running executable and the process
// environment, once; or the test override below.
const Folders& folders();
// Makes `folder` the portable program folder for everything (tests); an empty text returns
// to the automatic choice.
void setProgramFolder(const QString& folder);

// The folder of the running executable, ending with '/'.
QString executableFolder();

// The folder for the working copy's "temp/" and the downloaded installer: the program folder
// when portable, the cache folder when installed. The folder accessors below create their
// folder (mode 0700) when it is missing in the installed layout; failures are left to the
// first write there.
QString programFolder();
// The folder of "error.log".
QString logFolder();
// The folder of "font.ini".
QString configFolder();

QString fontRecordPath();
QString errorLogPath();
// The folder where "Save all texts" writes the language template: the current folder when
// portable, the config folder when installed.
QString templateFolder();

// The temp directory for a "tempdir" setting: the setting followed by a separator, or the
// program folder's "temp/" when the setting is empty.
QString tempDirectory(const QString& tempdirSetting);
// Creates the last level of a folder when it is missing; failures are left to the first write.
void ensureFolder(const QString& folder);

// Folders searched for language files, the user's own first. A portable program folder
// chosen apart from the executable (VISTREL_PROGRAM_DIR, tests) without a "Language" folder
// of its own reads the one beside the executable.
QStringList languageFolders();

// Fixed file names.
inline constexpr char kWorkingCopy[] = "temp.bmp";
inline constexpr char kFontRecordFile[] = "font.ini";
inline constexpr char kErrorLogFile[] = "error.log";
inline constexpr char kLanguageFolder[] = "Language";
// The file beside the executable that marks a build tree or a portable copy.
inline constexpr char kPortableMarker[] = "vistrel.portable";
// The subfolder of each per-user folder that holds this program's files.
inline constexpr char kUserSubfolder[] = "vistrel";

} // namespace vistrel::paths

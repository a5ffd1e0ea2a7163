#pragma once
// Where the program keeps the files it writes beside itself ("font.ini", "error.log",
// "temp/", "english.txt", the downloaded installer) and where it finds its language files.
#include <QString>
#include <QStringList>

namespace vistrel::paths {

// The program folder, always ending with '/'. It is the folder of the running executable
// when that folder is writable; otherwise (an installation in a system folder) the per-user
// data folder. The environment variable VISTREL_PROGRAM_DIR overrides both (portable use
// and tests). Decided once per process.
QString programFolder();
// Sets the program folder explicitly (tests); an empty text returns to the automatic choice.
void setProgramFolder(const QString& folder);

// The temp directory for a "tempdir" setting: the setting followed by a separator, or the
// program folder's "temp/" when the setting is empty.
QString tempDirectory(const QString& tempdirSetting);
// Creates the last level of a folder when it is missing; failures are left to the first write.
void ensureFolder(const QString& folder);

// Folders searched for language files, most specific first.
QStringList languageFolders();

// Fixed file names.
inline constexpr char kWorkingCopy[] = "temp.bmp";
inline constexpr char kFontRecordFile[] = "font.ini";
inline constexpr char kErrorLogFile[] = "error.log";
inline constexpr char kLanguageFolder[] = "Language";

} // namespace vistrel::paths

#pragma once
// Hands work to the desktop: opening a web address, a file or a folder with the desktop's
// default application, and writing the per-user "send to" entry through which file managers
// offer this program for pictures. Nothing here runs a command line built from text; every
// failure is silent. Main thread only.
#include <QString>

#include <functional>

class QUrl;

namespace vistrel::shell {

// Opens a target with the desktop's default application, without waiting for it:
// - "http:", "https:" and "mailto:" addresses (letter case of the scheme ignored) go to the
//   web browser / mail program; an address that is not a valid URL opens nothing;
// - anything else is a local file or folder path, taken literally (no shell, no expansion
//   of "~", "$" or ";"); a relative path is resolved against the current folder; a path that
//   does not exist opens nothing. A folder opens in the file manager, a text file in the text
//   viewer.
void openTarget(const QString& target);

// The URL openTarget would hand to the desktop for a target; an invalid URL when it opens
// nothing.
QUrl urlForTarget(const QString& target);

// Replaces the desktop opener (QDesktopServices::openUrl) so tests can see the URL without
// starting anything; an empty function restores the desktop opener. The result tells whether
// the opener accepted the request; openTarget ignores it.
using OpenHandler = std::function<bool(const QUrl&)>;
void setOpenHandlerForTests(OpenHandler handler);

// The current user's applications folder (where desktop entries live, normally
// ~/.local/share/applications), without a trailing separator.
QString sendToFolder();

// The file name of the entry: its own desktop id plus ".desktop", never the installed entry's,
// which it would hide. The name shown comes from the entry's Name key.
QString sendToFileName();

// Whether the installed desktop entry is in one of the system's applications folders
// (XDG_DATA_DIRS); the file manager then offers the program already, and the start-up
// question about a "send to" entry is not asked.
bool packagedEntryInstalled();
// folder + '/' + sendToFileName(); the name does not change the file.
QString sendToEntryPath(const QString& folder, const QString& name);

// The complete text of a desktop entry named `name` that starts `programPath` in
// `workingFolder` with the chosen picture files as arguments.
QString sendToEntryText(const QString& name, const QString& programPath, const QString& workingFolder);

// Writes sendToEntryText(...) to sendToEntryPath(folder, name), creating the folder when it
// is missing and replacing an existing entry atomically. Failures are not reported.
void writeSendToEntry(const QString& folder, const QString& name, const QString& programPath,
                      const QString& workingFolder);

} // namespace vistrel::shell

#pragma once
// File names from the command line as paths that Qt's file classes open.
//
// On Unix a file name is bytes, and Qt turns text into a file name as UTF-8, so a name that is
// not valid UTF-8 (a Latin-1 "café.jpg") has no text that names it: decoding it, whether with
// QFile::decodeName or through QCoreApplication::arguments(), puts U+FFFD in place of the odd
// bytes. Such a name gets a stand-in instead: a symbolic link in the user's private run-time
// folder, named by the readable text of the name's last part, that points at the name's exact
// bytes. Opening the stand-in opens exactly the file the command line named.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vistrel {

// The paths of argv[1] .. argv[argc - 1] (what QApplication left of them), stand-ins in
// userRuntimeFolder(). On systems whose command line is text, the application's arguments.
QStringList commandLinePaths(int argc, char** argv);

// One argument: its text when it is valid UTF-8, else a stand-in made in a private folder
// under linkFolder ("names/<hash of the bytes>/<readable name>"; a stand-in already there is
// reused). When linkFolder is not private or the link cannot be made: on Linux the file is
// opened at once and "/proc/self/fd/<n>" is returned; when even that fails, the decoded text.
QString commandLinePath(const QByteArray& argument, const QString& linkFolder);

} // namespace vistrel

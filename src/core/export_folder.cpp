/*
 * Maps drive-C folder literals to this platform by text edits alone; no folder is created.
 */
#include "core/export_folder.h"

#include <QDir>

namespace vistrel::paths {

QString platformFolder(const char* driveCLiteral) {
    QString folder = QString::fromUtf8(driveCLiteral);
#ifdef Q_OS_WIN
    return folder;
#else
    // Drops three characters, so "C:\picture export" leaves "picture export"; text without such a
    // prefix stays whole.
    if (folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\')
        folder = folder.mid(3);
    folder.replace(u'\\', u'/');
    return QDir::homePath() + u'/' + folder;
#endif
}

} // namespace vistrel::paths

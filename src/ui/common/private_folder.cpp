/*
 * Creates and checks per-user folders. Each function returns an empty path on failure, or false
 * for the plain check, so results can be passed on and tested once at the end.
 */
#include "ui/common/private_folder.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel {

bool isPrivateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Mode 0700 passes; 0750 fails because its group bits are not zero.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString privateSubfolder(const QString& parent, const QString& name) {
#ifdef Q_OS_UNIX
    // An empty parent would otherwise turn into "/name" at the root. Refusing it also carries a
    // failed outer call through nested ones.
    if (parent.isEmpty() || name.isEmpty())
        return {};
    const QString folder = parent + u'/' + name;
    // mkdir never follows a symbolic link at the last level: one that is there makes it fail
    // with EEXIST, and the check below then refuses it.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(folder) ? folder : QString();
#else
    Q_UNUSED(parent);
    Q_UNUSED(name);
    return {};
#endif
}

QString userRuntimeFolder() {
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    QString temp = QDir::tempPath();
    // Avoids a double slash in the joined path, but keeps a lone "/".
    if (temp.endsWith(u'/') && temp.size() > 1)
        temp.chop(1);
    return privateSubfolder(temp, QStringLiteral("vistrel-") + QString::number(::getuid()));
#else
    return {};
#endif
}

} // namespace vistrel

#include "ui/common/command_line_paths.h"

#include "ui/common/private_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <optional>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel {

#ifdef Q_OS_UNIX
namespace {

// The argument as an absolute path, still in bytes.
QByteArray absoluteBytes(const QByteArray& argument) {
    if (argument.startsWith('/'))
        return argument;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return argument;
    QByteArray path(folder);
    if (!path.endsWith('/'))
        path += '/';
    return path + argument;
}

// The target of a symbolic link, or nothing when the path is no link.
std::optional<QByteArray> linkTarget(const QByteArray& link) {
    struct stat info {};
    if (::lstat(link.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(qsizetype(info.st_size) + 1, '\0');
    const ssize_t size = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (size < 0 || size >= target.size())
        return std::nullopt;
    target.truncate(size);
    return target;
}

// Without a private folder for a link: on Linux the file opened now, by its bytes, and reached
// through the process's descriptor folder for as long as the program runs. The decoded text
// is the last resort (the file cannot be opened anyway then, or this is no Linux).
QString openedStandIn(const QByteArray& target, const QString& text) {
#ifdef Q_OS_LINUX
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        return QStringLiteral("/proc/self/fd/") + QString::number(fd);
#else
    Q_UNUSED(target);
#endif
    return text;
}

} // namespace
#endif

QString commandLinePath(const QByteArray& argument, const QString& linkFolder) {
    const QString text = QFile::decodeName(argument);
#ifdef Q_OS_UNIX
    if (QFile::encodeName(text) == argument)
        return text;
    const QByteArray target = absoluteBytes(argument);
    if (!isPrivateFolder(linkFolder))
        return openedStandIn(target, text);
    const QString names = privateSubfolder(linkFolder, QStringLiteral("names"));
    const QString folder = privateSubfolder(
        names,
        QString::fromLatin1(QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex().left(32)));
    if (folder.isEmpty())
        return openedStandIn(target, text);
    QByteArray lastPart = target.mid(target.lastIndexOf('/') + 1);
    if (lastPart.isEmpty() || lastPart == "." || lastPart == "..")
        lastPart = "file";
    const QString link = folder + u'/' + QFile::decodeName(lastPart);
    const QByteArray linkBytes = QFile::encodeName(link);
    if (linkTarget(linkBytes) == target)
        return link;
    // Whatever else is there sits in our private folder and can go.
    ::unlink(linkBytes.constData());
    if (::symlink(target.constData(), linkBytes.constData()) != 0)
        return openedStandIn(target, text);
    return link;
#else
    Q_UNUSED(linkFolder);
    return text;
#endif
}

QStringList commandLinePaths(int argc, char** argv) {
#ifdef Q_OS_UNIX
    QStringList paths;
    QString folder;
    bool folderLookedUp = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const QString text = QFile::decodeName(argument);
        if (QFile::encodeName(text) == argument) {
            paths << text;
            continue;
        }
        if (!folderLookedUp) {
            folder = userRuntimeFolder();
            folderLookedUp = true;
        }
        paths << commandLinePath(argument, folder);
    }
    return paths;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments().mid(1);
#endif
}

} // namespace vistrel

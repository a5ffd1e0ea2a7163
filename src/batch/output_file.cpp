#include "batch/output_file.h"

#include "batch/batch_job.h"
#include "batch/file_names.h"
#include "core/error.h"
#include "core/safe_file.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

bool InputIdentities::holds(const QString& path) const {
    std::call_once(built_, [this] {
        for (const QString& file : files_) {
            struct stat st {};
            if (::stat(bytesOfName(file).constData(), &st) == 0)
                identities_.emplace(st.st_dev, st.st_ino);
        }
    });
    struct stat st {};
    if (::stat(bytesOfName(path).constData(), &st) != 0)
        return false;
    return identities_.count({st.st_dev, st.st_ino}) > 0;
}

bool makeFolders(const QString& folder) {
    const QByteArray path = bytesOfName(folder);
    struct stat st {};
    // Something other than a folder at the name (or at a level above it) says so in errno.
    const auto isFolder = [&st] {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    };
    if (::stat(path.constData(), &st) == 0)
        return isFolder();
    // Every level from the top, so that a missing parent is made before its child.
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? path : path.left(slash);
        if (!level.isEmpty() && ::mkdir(level.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return ::stat(path.constData(), &st) == 0 && isFolder();
}

QString refusedOutput(const QString& output, bool replaceExisting, const InputIdentities* inputs) {
    struct stat st {};
    if (::lstat(bytesOfName(output).constData(), &st) != 0)
        return {}; // nothing there yet
    if (inputs && inputs->holds(output))
        return QString::fromLatin1(stages::kOutputIsInput);
    if (!replaceExisting)
        return QString::fromLatin1(stages::kOutputExists);
    return {};
}

void writeOutputFile(const QString& output, ByteView bytes) {
    if (!holdsRawBytes(output)) {
        writeFileAtomically(output, bytes);
        return;
    }
    // Qt cannot spell the name: the file is written under a name of ours in the same folder,
    // reached through a descriptor of the folder, and renamed to its own name from there.
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = slash <= 0 ? QByteArray("/") : bytesOfName(output.left(slash));
    const QByteArray name = bytesOfName(output.mid(slash + 1));
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw fileError("Cannot open the output folder", output.left(slash), systemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat existing {};
    if (::fstatat(fd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(existing.st_mode))
        throw fileError("Cannot write file", output, QStringLiteral("It is not a regular file."));
    const QByteArray standIn =
        ".vistrel-batch-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".jpg";
    writeFileAtomically(QStringLiteral("/proc/self/fd/%1/").arg(fd) + QString::fromLatin1(standIn), bytes);
    if (::renameat(fd, standIn.constData(), fd, name.constData()) != 0) {
        const int reason = errno;
        ::unlinkat(fd, standIn.constData(), 0);
        throw fileError("Cannot rename the output into place", output, systemReason(reason));
    }
}

} // namespace vistrel::batch

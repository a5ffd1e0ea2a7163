#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel {

Error fileError(const char* what, const QString& path, const QString& reason) {
    return Error((QString::fromLatin1(what) + QStringLiteral(" \"") + QDir::toNativeSeparators(path) +
                  QStringLiteral("\". ") + reason)
                     .toStdString(),
                 reason.toStdString());
}

bool holdsOtherThanAFile(const QString& path) {
#if defined(Q_OS_UNIX)
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
#else
    const QFileInfo info(path);
    return info.exists() && (!info.isFile() || info.isSymLink());
#endif
}

QString systemReason(int code) {
    return QString::fromStdString(std::error_code(code, std::generic_category()).message());
}

#if defined(Q_OS_UNIX)
void readInto(int fd, Bytes& bytes, const QString& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw fileError("Cannot read file", path, systemReason(errno));
        }
        if (got == 0)
            break; // the file became shorter while we read it
        done += std::size_t(got);
    }
    bytes.resize(done);
}
#endif

namespace {

QString notRegularReason() {
    return QStringLiteral("It is not a regular file.");
}

#if defined(Q_OS_UNIX)


// Hands bytes to a file descriptor through a 64 KiB buffer, retrying interrupted and partial
// writes; a failure throws Error naming the target file and the system's reason.
class DescriptorWriter {
public:
    DescriptorWriter(int fd, const QString& shownPath) : fd_(fd), shownPath_(shownPath) {
        buffer_.reserve(kBufferSize);
    }

    void append(ByteView bytes) {
        if (buffer_.size() + bytes.size() > kBufferSize)
            flush();
        if (bytes.size() >= kBufferSize)
            writeAll(bytes);
        else
            buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }

    void flush() {
        writeAll(ByteView(buffer_.data(), buffer_.size()));
        buffer_.clear();
    }

    std::uint64_t written() const { return written_; }

private:
    static constexpr std::size_t kBufferSize = std::size_t(64) << 10;

    void writeAll(ByteView bytes) {
        const std::uint8_t* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw fileError("Cannot write file", shownPath_, systemReason(errno));
            }
            p += n;
            left -= std::size_t(n);
            written_ += std::uint64_t(n);
        }
    }

    int fd_;
    QString shownPath_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
};

// Flushes a file's data to the disk. File systems that cannot (EINVAL, EROFS) are not an error.
bool syncToDisk(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Closes a descriptor it owns; close() reports a failure to write back (some network file
// systems only report a full disk there).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    void close(const QString& shownPath) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw fileError("Cannot write file", shownPath, systemReason(errno));
    }

private:
    int fd_;
};

// A new file beside the target, removed again unless it has been renamed into place.
struct TemporaryFile {
    QByteArray path;
    Descriptor fd;

    ~TemporaryFile() {
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
    void renamed() { path.clear(); }
};

// The random part of a temporary's name: a 64-bit number in base 36, written with 13 digits
// (leading zeros kept) so that removeLeftTemporaries can tell our names from a person's.
QByteArray randomPart() {
    return QByteArray::number(QRandomGenerator::system()->generate64(), 36).rightJustified(13, '0');
}

// Creates a new file in the target's folder under a random hidden name, exclusively (an
// existing file or a symlink of that name makes the attempt fail, and another name is tried).
// Returns 0, or the error number of the failure.
int createBeside(const QByteArray& target, mode_t mode, TemporaryFile& temp) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    // A short enough name, however long the target's is.
    const QByteArray base = target.mid(slash + 1).left(160);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '.' + base + '.' + randomPart() + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temp.path = name;
            temp.fd.reset(fd);
            return 0;
        }
        if (errno != EEXIST && errno != EINTR)
            return errno;
    }
    return EEXIST;
}

enum class Kind { Missing, Regular, Link, Other };

struct Target {
    Kind kind = Kind::Missing;
    struct stat st {};
};

// What is at the path itself (a symlink is not followed).
Target inspect(const QByteArray& path, const QString& shownPath) {
    Target t;
    if (::lstat(path.constData(), &t.st) != 0) {
        if (errno == ENOENT)
            return t;
        throw fileError("Cannot write file", shownPath, systemReason(errno));
    }
    if (S_ISREG(t.st.st_mode))
        t.kind = Kind::Regular;
    else if (S_ISLNK(t.st.st_mode))
        t.kind = Kind::Link;
    else
        t.kind = Kind::Other;
    return t;
}

void checkPrivateTarget(const QByteArray& target, const QString& shownPath) {
    const Target t = inspect(target, shownPath);
    if (t.kind == Kind::Other)
        throw fileError("Cannot write file", shownPath, notRegularReason());
    if (t.kind == Kind::Regular && t.st.st_uid != ::geteuid())
        throw fileError("Cannot write file", shownPath, QStringLiteral("It belongs to another user."));
}

// Follows symlinks that we (or the system) own to the file they name, as QSaveFile does, so a
// save onto a link updates the linked file. A link planted by another user is refused.
QByteArray followOwnLinks(QByteArray path, const QString& shownPath) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            throw fileError("Cannot write file", shownPath,
                            QStringLiteral("It is a link that belongs to another user."));
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(path.constData(), link.data(), std::size_t(link.size()));
        if (n < 0)
            throw fileError("Cannot write file", shownPath, systemReason(errno));
        if (n >= link.size())
            throw fileError("Cannot write file", shownPath, systemReason(ENAMETOOLONG));
        link.truncate(n);
        if (!link.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            link.prepend(slash >= 0 ? path.left(slash + 1) : QByteArray());
        }
        path = link;
    }
    throw fileError("Cannot write file", shownPath, systemReason(ELOOP));
}

// The way left when the folder refuses a new file: write the existing file itself, then cut it
// to the new length. `before` is what inspect() found at the path; the file opened must still
// be that regular file.
void writeInPlace(const QByteArray& target, const struct stat& before, const QString& shownPath,
                  const FileContent& content, int createError) {
    Descriptor fd(::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw fileError("Cannot create file", shownPath, systemReason(createError));
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != before.st_dev ||
        now.st_ino != before.st_ino)
        throw fileError("Cannot write file", shownPath, notRegularReason());
    DescriptorWriter out(fd.get(), shownPath);
    content([&out](ByteView bytes) { out.append(bytes); });
    out.flush();
    if (::ftruncate(fd.get(), off_t(out.written())) != 0 || !syncToDisk(fd.get()))
        throw fileError("Cannot write file", shownPath, systemReason(errno));
    fd.close(shownPath);
}

#else

// Elsewhere QSaveFile does the same: a new file beside the target, renamed over it on commit.
void writeWithSaveFile(const QString& path, const FileContent& content, bool privateFile) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw fileError("Cannot write file", path, notRegularReason());
    QSaveFile file(path);
    file.setDirectWriteFallback(!privateFile);
    if (!file.open(QIODevice::WriteOnly))
        throw fileError("Cannot create file", path, file.errorString());
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    content([&file, &path](ByteView bytes) {
        const qint64 size = qint64(bytes.size());
        if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size)
            throw fileError("Cannot write file", path, file.errorString());
    });
    if (!file.commit())
        throw fileError("Cannot write file", path, file.errorString());
}

#endif

} // namespace

void writePrivateFile(const QString& path, const FileContent& content) {
#if defined(Q_OS_UNIX)
    const QByteArray target = QFile::encodeName(path);
    checkPrivateTarget(target, path);
    TemporaryFile temp;
    if (const int error = createBeside(target, 0600, temp))
        throw fileError("Cannot create file", path, systemReason(error));
    DescriptorWriter out(temp.fd.get(), path);
    content([&out](ByteView bytes) { out.append(bytes); });
    out.flush();
    temp.fd.close(path);
    // Again right before the rename, which replaces whatever is at the name then. In a shared
    // folder with the sticky bit (/tmp) the system refuses to rename over another user's file.
    checkPrivateTarget(target, path);
    if (::rename(temp.path.constData(), target.constData()) != 0)
        throw fileError("Cannot write file", path, systemReason(errno));
    temp.renamed();
#else
    writeWithSaveFile(path, content, true);
#endif
}

Bytes readPrivateFile(const QString& path, qint64 maxBytes) {
    Bytes bytes;
#if defined(Q_OS_UNIX)
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw fileError("Cannot open file", path, errno == ELOOP ? QStringLiteral("It is a symbolic link.") : systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw fileError("Cannot open file", path, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw fileError("Cannot open file", path, notRegularReason());
    bytes.resize(std::size_t(std::clamp<qint64>(st.st_size, 0, maxBytes)));
    readInto(fd.get(), bytes, path);
#else
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw fileError("Cannot open file", path, notRegularReason());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError("Cannot open file", path, file.errorString());
    const QByteArray read = file.read(maxBytes);
    bytes.assign(read.begin(), read.end());
#endif
    return bytes;
}

void writeFileAtomically(const QString& path, const FileContent& content) {
#if defined(Q_OS_UNIX)
    const QByteArray target = followOwnLinks(QFile::encodeName(path), path);
    const Target before = inspect(target, path);
    if (before.kind == Kind::Other)
        throw fileError("Cannot write file", path, notRegularReason());
    const bool replacing = before.kind == Kind::Regular;
    TemporaryFile temp;
    // A replacement starts private and takes the old file's permissions once written; a new
    // file is created with the usual permissions less the umask.
    if (const int error = createBeside(target, replacing ? 0600 : 0666, temp)) {
        if ((error == EACCES || error == EPERM) && replacing) {
            writeInPlace(target, before.st, path, content, error);
            return;
        }
        throw fileError("Cannot create file", path, systemReason(error));
    }
    DescriptorWriter out(temp.fd.get(), path);
    content([&out](ByteView bytes) { out.append(bytes); });
    out.flush();
    if (replacing) {
        // Owner and group first: changing them clears permission bits. Both are best effort.
        if (before.st.st_uid != ::geteuid() || before.st.st_gid != ::getegid())
            (void)::fchown(temp.fd.get(), before.st.st_uid, before.st.st_gid);
        (void)::fchmod(temp.fd.get(), before.st.st_mode & 0777);
    }
    if (!syncToDisk(temp.fd.get()))
        throw fileError("Cannot write file", path, systemReason(errno));
    temp.fd.close(path);
    // Again right before the rename: nothing but a regular file is ever replaced.
    if (inspect(target, path).kind == Kind::Other)
        throw fileError("Cannot write file", path, notRegularReason());
    if (::rename(temp.path.constData(), target.constData()) != 0)
        throw fileError("Cannot write file", path, systemReason(errno));
    temp.renamed();
#else
    writeWithSaveFile(path, content, false);
#endif
}

int removeLeftTemporaries(const QString& folder, const QDateTime& olderThan) {
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.[0-9a-z]{13}\\.tmp$"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!ours.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isFile() ||
            entry.lastModified() >= olderThan)
            continue;
#if defined(Q_OS_UNIX)
        if (entry.ownerId() != ::geteuid())
            continue;
#endif
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

void writePrivateFile(const QString& path, ByteView bytes) {
    writePrivateFile(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

void writeFileAtomically(const QString& path, ByteView bytes) {
    writeFileAtomically(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

} // namespace vistrel

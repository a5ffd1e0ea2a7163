/*
 * Writes an output so that its name never shows a half-written file. The folder is reached by
 * openOutputFolder one level at a time from an open root, and publishOutput then fills a locked
 * temporary beside the target, sets mode and dates, syncs it and moves it to its name. The lock
 * ties writers and cleaners together: removeAbandonedTemporaries deletes a temporary only when it
 * can take the lock, and createTemporary checks after locking that its file was not deleted first.
 * Work below the root goes through descriptors rather than full paths, so later renames of parent
 * folders do not redirect it.
 */
#include "batch/output_tree.h"

#include "batch/file_names.h"
#include "core/error.h"
#include "core/safe_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

namespace {

// createTemporary builds names from these two and isOutputTemporaryName recognises them, so a
// change here leaves temporaries with the former spelling uncollected.
constexpr char kTemporaryPrefix[] = ".vistrel-";
constexpr char kTemporarySuffix[] = ".part";

// The process's umask, read once without changing it for other threads (Linux tells it in
// /proc/self/status; elsewhere it is read by setting and restoring it before any worker runs).
mode_t processUmask() {
    // A static local is initialised by one thread while others wait, so the lookup runs once.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    // The value is octal: "Umask:" is cut off and "0022" is read as 022.
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(value & 0777);
                }
        }
        // umask can be read just by setting it, so for a moment the whole process has the value
        // 022.
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

QString reasonOf(int error) { return systemReason(error); }

// The failure with the system's reason, which error lines give after their stage.
[[noreturn]] void fail(const char* what, const QByteArray& name, const QString& reason) {
    // The error carries two texts, the full message and the bare reason. arg with three values
    // substitutes them in one pass, so a "%1" inside a file name stays as it is.
    throw Error(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), nameFromBytes(name), reason).toStdString(),
                reason.toStdString());
}

[[noreturn]] void fail(const char* what, const QByteArray& name, int error) { fail(what, name, reasonOf(error)); }

[[noreturn]] void notARegularFile(const QByteArray& name) {
    fail("Cannot write file", name, QStringLiteral("It is not a regular file."));
}

// Sole owner of a descriptor, which lets the cleaner's loop use continue at any check without
// leaking it or keeping its lock. Copying is disabled because two owners would close the same
// number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool writeAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the rest is offered again from done. A
        // signal before any byte was written is no failure; for other errors errno is left for the
        // caller to report.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A temporary of ours in the folder, created exclusively, mode 0600, and locked before anything
// is written into it. A cleaner that took the lock in the moment between the create and the
// lock has unlinked the file: then another name is taken.
struct Temporary {
    // fd tells whether there is still a file to clean up: -1 before creation and after publishing.
    // Until then an early return or an exception in publishOutput makes the destructor remove the
    // file, unlinking it before the close gives up the lock.
    int folder = -1;
    QByteArray name;
    int fd = -1;
    ~Temporary() {
        if (fd >= 0) {
            ::unlinkat(folder, name.constData(), 0);
            ::close(fd);
        }
    }
    // The file was put under its own name: the temporary name is gone or left to unlink.
    void published(bool unlinkName) {
        // After a rename the temporary name no longer exists; after a hard link it is a second
        // name of the output and has to go.
        if (unlinkName)
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
        // Disarms the destructor, which would otherwise unlink by name and close the number again.
        fd = -1;
    }
};

void createTemporary(int folder, Temporary& temp) {
    temp.folder = folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Process id in decimal, a dash and a random number in base 36, as in
        // ".vistrel-1234-k3x9.part". isOutputTemporaryName checks for this very shape.
        const QByteArray name = QByteArray(kTemporaryPrefix) + QByteArray::number(qint64(::getpid())) + '-' +
                                QByteArray::number(QRandomGenerator::system()->generate64(), 36) + kTemporarySuffix;
        // O_EXCL makes sure the file is new and not one planted or left there. Mode 0600 keeps
        // others out until publishOutput sets the final mode.
        const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            fail("Cannot create file", name, errno);
        }
        // Waits if a cleaner has the lock at this moment. Once it lets go, the link count below
        // shows whether it removed the file.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd); // removed by a cleaner before we held it
            continue;
        }
        temp.name = name;
        temp.fd = fd;
        return;
    }
    fail("Cannot create file", QByteArray(kTemporaryPrefix) + "*", EEXIST);
}

// Puts the temporary under `name`, failing with EEXIST when the name exists. The rename that
// refuses to replace is tried first; file systems without it get a hard link (which refuses an
// existing name everywhere) and the temporary name unlinked.
int publishExclusively(int folder, const QByteArray& temporary, const QByteArray& name, bool& temporaryLeft) {
    temporaryLeft = false;
#if defined(RENAME_NOREPLACE)
    if (::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three errors mean that the kernel or file system lacks the flag, so the hard link is
    // tried. Others, EEXIST among them, are real answers and go to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0) {
        temporaryLeft = true;
        return 0;
    }
    return errno;
}

} // namespace

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // openOutputFolder assigns each deeper level over the one before, so the old descriptor must
    // be closed here; the source is emptied so that it does not close the one just taken over.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

FolderHandle openOutputFolder(const QString& root, const QString& below, bool create) {
    const QByteArray rootBytes = bytesOfName(root);
    // No O_NOFOLLOW here: the root may itself be a link, since it is opened as named. The levels
    // below are held to the stricter rule.
    FolderHandle current(::open(rootBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.fd() < 0)
        fail("Cannot open folder", rootBytes, errno);
    QByteArray walked = rootBytes;
    // split gives empty pieces for an empty path, for "a//b" and for a trailing slash; they are
    // skipped. An empty `below` thus returns the root itself.
    for (const QByteArray& level : bytesOfName(below).split('/')) {
        if (level.isEmpty() || level == ".")
            continue;
        // ".." is a real folder entry that O_NOFOLLOW would let through, and it would lead up out
        // of the root.
        if (level == "..")
            fail("Cannot open folder", walked + "/..", EINVAL);
        walked += '/' + level;
        int fd = ::openat(current.fd(), level.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            // Another worker or run may make the same level first, hence EEXIST is accepted. The
            // open that follows still refuses the name if it turns out to be a link.
            if (::mkdirat(current.fd(), level.constData(), 0777) != 0 && errno != EEXIST)
                fail("Cannot create folder", walked, errno);
            fd = ::openat(current.fd(), level.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            // Saved because the fstatat below can overwrite errno before the reason is reported.
            const int error = errno;
            // O_NOFOLLOW on a link reports ELOOP, or ENOTDIR with O_DIRECTORY on some systems.
            struct stat st {};
            if (::fstatat(current.fd(), level.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                fail("Cannot open folder", walked, QStringLiteral("It is a link, which an output tree never follows."));
            fail("Cannot open folder", walked, error);
        }
        current = FolderHandle(fd);
    }
    return current;
}

QString folderBelow(const QString& root, const QString& folder) {
    QString base = root;
    // Trailing slashes go, but "/" itself stays: "/out/" becomes "/out" and "/" remains.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (folder == base)
        return {};
    // The slash at the end makes the match stop at a level boundary, so "/outer" is not below
    // "/out". For root "/out" and folder "/out/a/b" the result is "a/b".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!folder.startsWith(prefix))
        throw Error(("The folder is not below the export folder: " + folder).toStdString());
    return folder.mid(prefix.size());
}

PublishResult publishOutput(int folder, const QByteArray& name, ByteView bytes, const PublishOptions& options) {
    struct stat before {};
    const bool exists = ::fstatat(folder, name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
    // The name is looked at without following a link, so links, folders and devices are all
    // refused here.
    if (exists && !S_ISREG(before.st_mode))
        notARegularFile(name);
    if (exists && !options.replace)
        return PublishResult::NameTaken;

    Temporary temp;
    createTemporary(folder, temp);
    if (!writeAll(temp.fd, bytes))
        fail("Cannot write file", name, errno);
    // A replaced file passes its permissions on; a new one gets the usual default, 0666 with umask
    // 022 giving 0644. It has to be set explicitly because the temporary was created with 0600.
    const mode_t mode = exists ? (before.st_mode & 07777) : (0666 & ~processUmask());
    (void)::fchmod(temp.fd, mode);
    if (options.modified) {
        // futimens expects the access time first and the modification time second. This comes
        // after writeAll, since writing would set the modification time anew.
        struct timespec times[2];
        times[0] = options.accessed ? *options.accessed : *options.modified;
        times[1] = *options.modified;
        if (::futimens(temp.fd, times) != 0)
            fail("Cannot set the dates of file", name, errno);
    }
    // The data is flushed before the name changes, so that a crash does not leave the name on an
    // empty or partial file. EINVAL and EROFS are let pass as signs that this file cannot be
    // synced.
    if (::fsync(temp.fd) != 0 && errno != EINVAL && errno != EROFS)
        fail("Cannot write file", name, errno);

    if (options.replace) {
        // Again right before the rename: only a regular file is ever replaced.
        struct stat now {};
        if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
            notARegularFile(name);
        // Both names are in the same folder, so the rename is a single step: a reader sees the old
        // file or the new one.
        if (::renameat(folder, temp.name.constData(), folder, name.constData()) != 0)
            fail("Cannot write file", name, errno);
        temp.published(false);
        return PublishResult::Written;
    }
    bool temporaryLeft = false;
    // The kernel itself refuses an existing name here, which covers a file that appeared after the
    // check at the top.
    const int error = publishExclusively(folder, temp.name, name, temporaryLeft);
    if (error == EEXIST)
        return PublishResult::NameTaken; // the temporary goes with `temp`
    if (error != 0)
        fail("Cannot write file", name, error);
    temp.published(temporaryLeft);
    return PublishResult::Written;
}

bool isOutputTemporaryName(const QByteArray& name) {
    // sizeof counts the closing NUL, hence the minus one: 9 and 5 characters. A name must be
    // longer than 14 to have a middle at all.
    const qsizetype prefix = qsizetype(sizeof kTemporaryPrefix) - 1;
    const qsizetype suffix = qsizetype(sizeof kTemporarySuffix) - 1;
    if (name.size() <= prefix + suffix || !name.startsWith(kTemporaryPrefix) || !name.endsWith(kTemporarySuffix))
        return false;
    const QByteArray middle = name.mid(prefix, name.size() - prefix - suffix);
    const qsizetype dash = middle.indexOf('-');
    // Something must stand on both sides of the first dash: "12-a9" passes, "-a9" and "12-" do
    // not.
    if (dash <= 0 || dash + 1 >= middle.size())
        return false;
    for (qsizetype i = 0; i < middle.size(); ++i) {
        const char c = middle[i];
        const bool digit = c >= '0' && c <= '9';
        if (i < dash && !digit)
            return false;
        // Upper-case letters and a second dash fail here, as createTemporary writes neither.
        if (i > dash && !digit && !(c >= 'a' && c <= 'z'))
            return false;
    }
    return true;
}

int removeAbandonedTemporaries(int folder) {
    // Opens the folder afresh because closedir closes the descriptor it reads from, and the
    // caller's must stay open with its read position untouched.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    // Names are gathered first and removed later, so the listing is not changed while it is being
    // read.
    QList<QByteArray> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Some file systems do not report a type; such entries are let in and judged by fstat
        // below.
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && isOutputTemporaryName(name))
            candidates << name;
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray& name : candidates) {
        // O_NONBLOCK keeps the open from hanging on a pipe that bears such a name; the test for a
        // regular file then drops it.
        Descriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0)
            continue;
        struct stat st {};
        // Files of other users are left alone, even where the folder's permissions would allow
        // removing them.
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A writer holds the lock for as long as its temporary exists.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file that was locked (not a new temporary of the same name).
        struct stat named {};
        if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != st.st_ino ||
            named.st_dev != st.st_dev)
            continue;
        // The lock is still held while the name goes, so a writer waiting in createTemporary
        // afterwards finds a link count of 0 and picks another name.
        if (::unlinkat(folder, name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace vistrel::batch

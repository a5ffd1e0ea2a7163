/*
 * Moves a downloaded installer into a newly made folder, verifies its signature there and returns
 * the new path, or an empty path with the reason. On Unix one open descriptor is inspected, read
 * by verifySignature and made executable, so these steps concern the same file even if its name
 * changes hands. Elsewhere the steps go by path, through verifyFileSignature.
 * removeStagedInstaller undoes a successful staging.
 */
#include "update/installer_staging.h"

#include "update/signature.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel::update {

namespace {

StagedInstaller refused(const char* why) { return {QString(), QString::fromLatin1(why)}; }

#if defined(Q_OS_UNIX)

// Closes its descriptor at the end of the scope, on early returns too. Do not copy it: both copies
// would close the same number.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies a regular file (not through a link) into a new file of mode 0700; for a move across
// file systems, where rename cannot take the file along.
bool copyInto(const QByteArray& from, const QByteArray& to) {
    // O_NOFOLLOW refuses a link as the last path part, and O_NONBLOCK keeps the open from hanging
    // on a pipe, which the S_ISREG test then rejects.
    Descriptor in{::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // O_EXCL makes the open fail if the name already exists, so nothing is overwritten.
    Descriptor out{::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700)};
    if (out.fd < 0)
        return false;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // write may take only part of a block: of 65536 bytes read, 40000 may go out first and the
        // other 25536 on the next turn.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.fd, block + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

#endif

} // namespace

StagedInstaller stageInstaller(const QString& downloaded, const QString& privateParent, const QByteArray& signature,
                               const QByteArray& publicKeyPem, const std::atomic<bool>* cancel) {
#if defined(Q_OS_UNIX)
    const QByteArray source = QFile::encodeName(downloaded);
    QByteArray folder = QFile::encodeName(privateParent) + "/vistrel-update-XXXXXX";
    // mkdtemp creates the folder with mode 0700 and writes the chosen name over the X letters, so
    // folder holds the real path afterwards.
    if (!::mkdtemp(folder.data())) {
        ::unlink(source.constData());
        return refused("no private folder can be made for the installer");
    }
    const QByteArray staged = folder + '/' + QFile::encodeName(QFileInfo(downloaded).fileName());
    // Usable at any later step, as unlinking a missing name merely fails. The files go before the
    // folder because rmdir removes only an empty one.
    const auto discard = [&](const char* why) {
        ::unlink(staged.constData());
        ::unlink(source.constData());
        ::rmdir(folder.constData());
        return refused(why);
    };
    // Only a regular file at the name is taken; a link put there is not followed.
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return discard("the installer is not a regular file");
    if (::rename(source.constData(), staged.constData()) != 0) {
        // EXDEV means the two folders lie on different file systems; only then is copying tried. A
        // partly written copy is removed by discard.
        if (errno != EXDEV || !copyInto(source, staged))
            return discard("the installer cannot be moved to a private folder");
        ::unlink(source.constData());
    }
    Descriptor fd{::open(staged.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    // lstat looked at a name; this looks at the file actually opened.
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return discard("the installer cannot be read");
    QFile file;
    // DontCloseHandle leaves the descriptor open after file.close(), so fchmod below can still use
    // it.
    if (!file.open(fd.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return discard("the installer cannot be read");
    QString why;
    if (!verifySignature(file, signature, publicKeyPem, &why, cancel)) {
        file.close();
        // discard takes a plain C string, so the verifier's own text is put in afterwards.
        StagedInstaller result = discard("");
        result.why = why;
        return result;
    }
    file.close();
    // Done only after the signature has matched; a renamed file has kept its earlier mode up to
    // here.
    if (::fchmod(fd.fd, 0700) != 0)
        return discard("the installer cannot be made executable");
    return {QFile::decodeName(staged), QString()};
#else
    // Elsewhere: the same steps through Qt, without the guarantees of descriptors.
    QDir parent(privateParent);
    const QString folderName = QStringLiteral("vistrel-update-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // mkdir also fails when the folder already exists, so an existing one is not reused.
    if (!parent.mkdir(folderName)) {
        QFile::remove(downloaded);
        return refused("no private folder can be made for the installer");
    }
    const QString folder = parent.filePath(folderName);
    const QString staged = folder + u'/' + QFileInfo(downloaded).fileName();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::rename(downloaded, staged)) {
        QFile::remove(downloaded);
        QDir().rmdir(folder);
        return refused("the installer cannot be moved to a private folder");
    }
    QString why;
    if (!verifyFileSignature(staged, signature, publicKeyPem, &why)) {
        QFile::remove(staged);
        QDir().rmdir(folder);
        return {QString(), why};
    }
    return {staged, QString()};
#endif
}

// The file must go first; a folder that holds anything else stays.
void removeStagedInstaller(const QString& stagedPath) {
    QFile::remove(stagedPath);
    QDir().rmdir(QFileInfo(stagedPath).absolutePath());
}

} // namespace vistrel::update

/*
 * Applies the rules about inputs and existing files, then leaves the actual write to
 * publishOutput. writeOutput first makes the export root if asked, opens the target folder once
 * and does its checks and its write through that one handle, so they concern the same folder even
 * if a path is renamed meanwhile. Refusals come back as stage texts and failures are thrown. The
 * check against inputs compares device and inode, so another spelling, a hard link or a symbolic
 * link to an input is recognised.
 */
#include "batch/output_file.h"

#include "batch/batch_job.h"
#include "batch/file_names.h"
#include "core/error.h"
#include "core/safe_file.h"
#include "batch/output_tree.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

bool InputIdentities::holds(const QString& path) const {
    struct stat st {};
    if (::stat(bytesOfName(path).constData(), &st) != 0)
        return false;
    return holdsIdentity(st.st_dev, st.st_ino);
}

// The set is filled once under call_once and not changed afterwards, so threads may search it
// without a lock. An input that cannot be read by stat at that moment is left out.
bool InputIdentities::holdsIdentity(dev_t device, ino_t inode) const {
    std::call_once(built_, [this] {
        for (const QString& file : files_) {
            struct stat st {};
            if (::stat(bytesOfName(file).constData(), &st) == 0)
                identities_.emplace(st.st_dev, st.st_ino);
        }
    });
    return identities_.count({device, inode}) > 0;
}

bool makeFolders(const QString& folder) {
    const QByteArray path = bytesOfName(folder);
    struct stat st {};
    // Something other than a folder at the name (or at a level above it) says so in errno.
    const auto isFolder = [&st] {
        if (S_ISDIR(st.st_mode))
            return true;
        // stat succeeded here and set no errno, yet writeOutput reports errno as the reason when
        // this function returns false.
        errno = ENOTDIR;
        return false;
    };
    if (::stat(path.constData(), &st) == 0)
        return isFolder();
    // Every level from the top, so that a missing parent is made before its child.
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        // For "/a/b" this makes "/a" and then "/a/b"; the search starts at 1 to pass the leading
        // slash. EEXIST is accepted because the level may be there already or be made by another
        // thread.
        const QByteArray level = slash < 0 ? path : path.left(slash);
        if (!level.isEmpty() && ::mkdir(level.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the end result is looked at once more.
    return ::stat(path.constData(), &st) == 0 && isFolder();
}

namespace {


} // namespace

QString writeOutput(const QString& output, ByteView bytes, const OutputWrite& how) {
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root, such as "/a.jpg", has its slash at 0, where left(0) would
    // give an empty folder.
    const QString folder = slash <= 0 ? QStringLiteral("/") : output.left(slash);
    const QByteArray name = bytesOfName(output.mid(slash + 1));
    if (how.createFolders && !makeFolders(how.exportFolder))
        throw fileError("Cannot create folder", how.exportFolder, systemReason(errno));
    // makeFolders covers the export root alone; the levels below it are made here, where links are
    // refused.
    const FolderHandle handle = openOutputFolder(how.exportFolder, folderBelow(how.exportFolder, folder), how.createFolders);
    struct stat st {};
    if (::fstatat(handle.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        struct stat target {};
        // Tested before replaceExisting, so permission to replace does not extend to inputs. The
        // name's own identity and that of the file a link leads to are both compared.
        if (how.inputs && (how.inputs->holdsIdentity(st.st_dev, st.st_ino) ||
                           (::fstatat(handle.fd(), name.constData(), &target, 0) == 0 &&
                            how.inputs->holdsIdentity(target.st_dev, target.st_ino))))
            return QString::fromLatin1(stages::kOutputIsInput);
        if (!how.replaceExisting)
            return QString::fromLatin1(stages::kOutputExists);
    }
    PublishOptions options;
    options.replace = how.replaceExisting;
    if (!how.datesFrom.isEmpty()) {
        struct stat source {};
        // Read before publishOutput, so a missing source of dates stops the job with no output
        // written.
        if (::stat(bytesOfName(how.datesFrom).constData(), &source) != 0)
            throw fileError("Cannot read the dates of", how.datesFrom, systemReason(errno));
        options.modified = source.st_mtim;
        options.accessed = source.st_atim;
    }
    // The name can be taken between the check above and the write, and that late case gets the
    // same refusal.
    if (publishOutput(handle.fd(), name, bytes, options) == PublishResult::NameTaken)
        return QString::fromLatin1(stages::kOutputExists);
    return {};
}

void removeAbandonedOutputs(const QString& exportFolder, const QString& folder) {
    try {
        // With create false a missing folder is not made just to be cleaned; the resulting error
        // is swallowed below.
        const FolderHandle handle = openOutputFolder(exportFolder, folderBelow(exportFolder, folder), false);
        removeAbandonedTemporaries(handle.fd());
    } catch (const std::exception&) {
        // A folder that is not there yet holds no temporaries; one behind a link is not ours.
    }
}

} // namespace vistrel::batch

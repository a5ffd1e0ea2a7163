#pragma once
// Writing a batch's outputs into a folder tree that other runs (and other users) may write into
// at the same time.
//
// Folders: the export folder is opened as the user named it; every level below it is opened
// without following a link (a link planted in the tree by someone else is refused, never
// entered) and made when it is missing.
//
// Files: each output is written under a temporary name of its writer's, ".vistrel-<pid>-<random>
// .part", created exclusively with mode 0600 and locked (flock) by its writer for as long as it
// exists. It is then put under its own name in one step: renamed over an old file when the job
// may replace it, or else linked in a way that fails when the name exists, so of two runs that
// write one output only the first succeeds and nothing is written twice. A temporary is removed
// by its own writer, or by a later run that can take its lock, which means its writer is gone
// (killed, or its machine went down); a temporary that is still being written is never touched,
// however long its writer takes.
#include "core/bytes.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <optional>

#include <sys/types.h>

namespace vistrel::batch {

// An open folder descriptor, closed with the object.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : fd_(fd) {}
    FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The folder `below` (a relative path, "" for the root itself, levels separated by "/") under
// `root`. Every level below the root is opened with O_NOFOLLOW | O_DIRECTORY from the root down
// and made (mode 0777 less the umask) when `create` is set and it is missing. Throws Error
// naming the level and the system's reason ("Too many levels of symbolic links" for a link).
FolderHandle openOutputFolder(const QString& root, const QString& below, bool create);

// The part of `folder` below the export folder `root` ("" for the export folder itself), as
// openOutputFolder takes it. Throws Error for a folder that is not below it.
QString folderBelow(const QString& root, const QString& folder);

struct PublishOptions {
    bool replace = false; // rename over an existing regular file; otherwise the name must be free
    // The modification (and access) time the output gets, when set.
    std::optional<struct timespec> modified;
    std::optional<struct timespec> accessed;
};

// What publishOutput found at the name instead of writing.
enum class PublishResult { Written, NameTaken };

// Writes the bytes as `name` in the open folder as described above. NameTaken (nothing written,
// the temporary removed) when the name exists and the job may not replace it, also when another
// run put a file there a moment ago. A replaced file keeps its permission bits; a new file gets
// 0666 less the umask. Anything but a regular file at the name (a link, a folder, a FIFO) is
// refused with Error, as is every failure to write, with the system's reason.
PublishResult publishOutput(int folder, const QByteArray& name, ByteView bytes, const PublishOptions& options);

// Whether `name` is a temporary name of publishOutput's.
bool isOutputTemporaryName(const QByteArray& name);

// Removes the folder's temporaries whose writers are gone (their lock can be taken); returns
// how many. Those of running writers, on this machine or another, are left alone.
int removeAbandonedTemporaries(int folder);

} // namespace vistrel::batch

#pragma once
// Writing files so that a failure never leaves a half-written file under the target's name,
// in two flavours: files in folders that others may write to (the temp folder), and files the
// user names (save and export). Both take the content whole or produced piece by piece.
#include "core/byte_sink.h"
#include "core/bytes.h"
#include "core/error.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vistrel {

// Produces a file's content by handing it, piece by piece, to the sink it is given. Anything it
// throws aborts the write (the target keeps its old content) and passes through to the caller.
using FileContent = std::function<void(const ByteSink&)>;

// For files in a folder that other users may write to, such as the temp folder ("/tmp"): the
// content goes into a new file beside the target, created exclusively (never an existing file,
// never through a symlink) with mode 0600, which is then renamed over the target. A symlink at
// the target's name is replaced as a name, never followed; an existing regular file is
// replaced only when it belongs to us. A directory, FIFO, device or socket at the target's
// name, or a file owned by another user, is refused with Error and left alone. The file is
// not flushed to the disk: it is scratch data.
void writePrivateFile(const QString& path, ByteView bytes);
void writePrivateFile(const QString& path, const FileContent& content);

// The reading counterpart for files in such folders: at most maxBytes from the start of the
// file at path. The file is opened without blocking and without following a symlink at its
// name, and only a regular file is read, so a FIFO or device planted at the name never makes
// the caller wait and a planted link never leads it to another file. Throws Error when there
// is no such file, when it is not a regular file, or when it cannot be read.
Bytes readPrivateFile(const QString& path, qint64 maxBytes);

// Whether something other than a regular file (a FIFO, a device, a folder, a link) is at the
// path itself, which readPrivateFile then refuses; found without opening it.
bool holdsOtherThanAFile(const QString& path);

// For files the user names (save, export): the content goes into a new file beside the
// target, which is flushed to the disk and renamed over the target, so the target holds either
// its old content or all of the new one. A replaced file keeps its permission bits (and, when
// we may set them, its owner and group); a new one gets the usual 0666 less the umask. A
// symlink of ours at the target's name is followed to the file it names (as the user meant
// that file); a symlink of another user's is refused. A target that exists and is not a
// regular file (directory, FIFO, device, socket) is refused with Error: nothing is renamed
// over it and nothing is written into it. When the folder refuses a new file (a read-only
// folder) but the target exists and we may write it, the content is written into the target
// itself instead; that write is not atomic, since it is the only way left.
//
// Failures throw Error("Cannot create file|Cannot write file \"<path>\". <reason>"), the
// reason being the system's ("No space left on device", "Permission denied").
void writeFileAtomically(const QString& path, ByteView bytes);
void writeFileAtomically(const QString& path, const FileContent& content);

// Removes from the folder (not below it) the temporaries that the writers above leave when the
// process is killed mid-write: our own regular files named ".<name>.<random>.tmp" whose last
// change is older than `olderThan`, so a write under way now is never touched. Returns how
// many were removed; failures are ignored.
int removeLeftTemporaries(const QString& folder, const QDateTime& olderThan);

// The message of a failed file operation: what failed, the path in native form, and why.
Error fileError(const char* what, const QString& path, const QString& reason);

// The system's own wording of an error number, e.g. "No space left on device".
QString systemReason(int code);

#if defined(Q_OS_UNIX)
// Reads from the open descriptor into `bytes` until it is full or the file ends (a file that
// became shorter while it was read), retrying interrupted reads; `bytes` is cut to what was
// read. A read failure throws Error naming `path` and the system's reason.
void readInto(int fd, Bytes& bytes, const QString& path);
#endif

} // namespace vistrel

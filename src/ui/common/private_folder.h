#pragma once
// Folders that only this user can reach, for the single-instance socket and other per-user
// run-time files. A folder counts as private when lstat shows a real directory (not a
// symbolic link) owned by the current user with no access for group or others. A name in a
// shared folder that another user could have made first is never trusted.
#include <QString>

namespace vistrel {

// True for a private folder as above. Always false on systems without POSIX ownership.
bool isPrivateFolder(const QString& path);

// "parent/name", made with mode 0700 when it is missing; empty when it cannot be made or when
// what is there is not private (for example a folder another user created first, or one with
// group or other access).
QString privateSubfolder(const QString& parent, const QString& name);

// The user's private run-time folder: XDG_RUNTIME_DIR when it is set and private, otherwise
// "vistrel-<uid>" in the temp folder (TMPDIR or /tmp) when that is or can be made private;
// empty when neither is.
QString userRuntimeFolder();

} // namespace vistrel

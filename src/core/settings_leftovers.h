#pragma once
// What a settings writer that died leaves beside the settings file: the lock file the toolkit
// takes around every write, and the temporary file a write goes through before it replaces
// the settings file.
#include <QString>

namespace vistrel {

// Removes the lock file "<settingsFile>.lock" when its holder is gone: the process it names
// no longer runs on this machine, or the file names no process and is not being written right
// now. Without this, the next write would wait for the toolkit's stale age (half a minute)
// with the window frozen. A lock of a running process is left alone.
void releaseDeadSettingsLock(const QString& settingsFile);

// Under the settings lock (so no write is under way), removes the temporaries of earlier
// writes that never finished: our own regular files named "<settingsFile>.XXXXXX" (six letters
// or digits, a capital among them). Does nothing when the lock is held.
void removeLeftSettingsTemporaries(const QString& settingsFile);

} // namespace vistrel

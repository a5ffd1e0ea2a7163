#pragma once
// Where a batch file's JPEG file goes and how it gets there: the refusals that keep a run from
// destroying what it was given (an output that is one of its inputs, an existing file the job
// may not replace), the mirrored folders, and the atomic write, all for names that may hold
// bytes that are not valid UTF-8 (file_names.h).
#include "core/bytes.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <set>
#include <utility>

#include <sys/types.h>

namespace vistrel::batch {

// The device and inode of every input of a run, found the first time they are asked for (only a
// run whose outputs already exist needs them), from any thread.
class InputIdentities {
public:
    explicit InputIdentities(QStringList files) : files_(std::move(files)) {}
    // Whether the file at `path` (links followed) is one of the inputs.
    bool holds(const QString& path) const;

private:
    QStringList files_;
    mutable std::once_flag built_;
    mutable std::set<std::pair<dev_t, ino_t>> identities_;
};

// Creates the folder with every missing level. False when it cannot be made.
bool makeFolders(const QString& folder);

// The stage text of the reason the output may not be written, or empty when it may: a file that
// is one of the inputs (inputs may be null: no such check), or any existing file when
// replaceExisting is false.
QString refusedOutput(const QString& output, bool replaceExisting, const InputIdentities* inputs);

// Writes the bytes to the output as writeFileAtomically does (a new file renamed over the old
// one, so a failure leaves the old file whole). Throws Error.
void writeOutputFile(const QString& output, ByteView bytes);

} // namespace vistrel::batch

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
    // Whether the file of this device and inode is one of the inputs.
    bool holdsIdentity(dev_t device, ino_t inode) const;

private:
    QStringList files_;
    mutable std::once_flag built_;
    mutable std::set<std::pair<dev_t, ino_t>> identities_;
};

// Creates the folder with every missing level. False when it cannot be made.
bool makeFolders(const QString& folder);

// How a job's output is written.
struct OutputWrite {
    QString exportFolder;      // the root of the output tree, opened as named
    bool createFolders = false; // make the root and the levels below it when missing
    bool replaceExisting = false;
    const InputIdentities* inputs = nullptr; // never written over (null: no such check)
    QString datesFrom;         // a file whose modification and access times the output gets
};

// Writes the bytes as `output` (a path at or below the export folder) through output_tree.h:
// the folders below the root opened without following links, the file put under its name in
// one step. Returns the stage text of a refusal, nothing being written: the output is one of the
// inputs ("OUTPUT WOULD REPLACE AN INPUT"), or it exists and may not be replaced, also when
// another run wrote it a moment ago ("OUTPUT EXISTS"). Empty when written. Throws Error for a
// failure to write (a link planted at a folder's name among them), with the system's reason.
QString writeOutput(const QString& output, ByteView bytes, const OutputWrite& how);

// The temporaries left in the output folder by writers that are gone (output_tree.h) removed;
// a folder that cannot be opened without following a link is left alone.
void removeAbandonedOutputs(const QString& exportFolder, const QString& folder);

} // namespace vistrel::batch

#pragma once
// Files named on the command line, kept as the exact bytes given.
//
// Qt names files by QString, and on Linux a QString path is turned back into bytes as UTF-8:
// a name that is not valid UTF-8 (a Latin-1 "caf\xe9.jpg") would come out as a different name.
// Such a file is reached through a descriptor instead: an input through a descriptor of the file
// itself, an output through one of its folder (Linux's /proc/self/fd links), so every byte of
// the name is kept. Names that are valid UTF-8 go to Qt as they are.
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace vistrel::cli {

class FileArguments {
public:
    FileArguments() = default;
    FileArguments(const FileArguments&) = delete;
    FileArguments& operator=(const FileArguments&) = delete;
    ~FileArguments();

    // A path by which Qt reads the file these bytes name. Throws Error when a name Qt cannot
    // spell names no file that can be opened.
    QString input(const std::string& name);

    // A path to which a file can be written atomically so that, after finish(), the file these
    // bytes name holds what was written. Throws Error when the folder cannot be opened.
    QString output(const std::string& name);

    // Moves every output that was written completely under a stand-in name to its own name and
    // removes the stand-in folders. Runs after the command, also after a failure (what was fully
    // written is kept, as with a direct write). Never replaces anything but a regular file.
    // Throws Error for the first output that could not be moved; later calls do nothing.
    void finish();

    // The message with every stand-in path replaced by the name the user gave (invalid bytes
    // shown as replacement characters), so messages name the user's files.
    QString shown(QString message) const;

private:
    // An output whose own name Qt cannot spell: written as stand-in folder/file, moved later.
    struct PendingOutput {
        int folder = -1;        // descriptor of the output's folder
        std::string standInDir; // our private folder inside it
        std::string name;       // the output's name in the folder, as given
        QString shownName;
    };

    int keep(int descriptor);
    void removeStandIn(const PendingOutput& output) const;

    std::vector<int> descriptors_;
    std::vector<PendingOutput> pending_;
    std::vector<std::pair<QString, QString>> standIns_; // stand-in path, shown name
};

} // namespace vistrel::cli

#pragma once
// Files named on the command line, kept as the exact bytes given.
//
// Qt names files by QString, and on Linux a QString path is turned back into bytes as UTF-8:
// a name that is not valid UTF-8 (a Latin-1 "caf\xe9.jpg") would come out as a different name.
// Such a file is reached through a descriptor instead: an input through a descriptor of the file
// itself, an output through one of its folder (Linux's /proc/self/fd links), so every byte of
// the name is kept. Names that are valid UTF-8 go to Qt as they are.
//
// An output is never one of the inputs: output() refuses a name that reaches an input already
// given (the same device and inode, also through links or another spelling). "-" is standard
// input for read() and standard output for writeOutput().
#include "core/bytes.h"
#include "core/safe_file.h"

#include <QString>

#include <sys/types.h>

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

    // The whole content of the input these bytes name, "-" for standard input. Throws Error.
    vistrel::Bytes read(const std::string& name);

    // A path to which a file can be written atomically so that, after finish(), the file these
    // bytes name holds what was written. Throws Error when the folder cannot be opened, or when
    // the name reaches one of the inputs given so far.
    QString output(const std::string& name);

    // Writes the content to the output these bytes name (as output() + writeFileAtomically), or
    // to standard output for "-". Throws Error.
    void writeOutput(const std::string& name, const vistrel::FileContent& content);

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
    void rememberInput(int descriptorOrMinusOne, const std::string& name);
    void refuseInput(const std::string& name) const;
    void removeStandIn(const PendingOutput& output) const;

    std::vector<int> descriptors_;
    std::vector<PendingOutput> pending_;
    std::vector<std::pair<QString, QString>> standIns_; // stand-in path, shown name
    std::vector<std::pair<dev_t, ino_t>> inputs_;       // every input given, by identity
};

} // namespace vistrel::cli

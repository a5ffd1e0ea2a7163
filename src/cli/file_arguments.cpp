/*
 * Turns file names from the command line into paths that Qt can open, and reads or writes "-" as
 * the standard streams. A name that does not survive Qt's decoding is reached through an open
 * descriptor under /proc/self/fd, and an output whose last part is such a name is first written
 * into a private folder. Inputs are remembered by device and inode as they are opened, so they
 * have to be requested before the outputs that are checked against them. finish() then moves the
 * pending outputs into place, and shown() puts the user's names back into messages.
 */
#include "file_arguments.h"

#include "core/decode_limit.h"
#include "core/error.h"
#include "core/picture_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::cli {

namespace {

// A fixed name is enough, since each pending output gets a folder of its own.
constexpr char kStandInFile[] = "output";

// True when the name comes back byte for byte. Under UTF-8 a stray byte 0xFF decodes to U+FFFD,
// which encodes as EF BF BD, so Qt would look for a different file.
bool qtSpells(const std::string& name) {
    const QByteArray bytes = QByteArray::fromStdString(name);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString shownName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The path is plain ASCII, so Qt can spell it, but it works only while the descriptor stays open.
QString descriptorPath(int descriptor) {
    return QStringLiteral("/proc/self/fd/") + QString::number(descriptor);
}

// The same wording as the file functions of core, for the failures found here first.
Error fileError(const char* what, const QString& shown, int error) {
    return Error((QString::fromLatin1(what) + QStringLiteral(" \"") + shown + QStringLiteral("\". ") +
                  QString::fromLocal8Bit(std::strerror(error)))
                     .toStdString());
}

// Splits "folder/name" at its last '/': ("." , name) without a folder, ("/", name) at the root.
std::pair<std::string, std::string> splitFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    // "photos/" gives ("photos", ""); output() handles the empty name separately.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Creates a private (0700) folder with an unused name inside the folder; returns its name.
std::string makeStandInDir(int folder) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = ".vistrel-cli-" + std::to_string(random() % 1000000000000ULL);
        if (::mkdirat(folder, name.c_str(), 0700) == 0)
            return name;
        // Only a name already taken is worth another try; any other failure would repeat. The
        // empty result tells output() to report errno.
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

FileArguments::~FileArguments() {
    for (const PendingOutput& output : pending_)
        removeStandIn(output);
    for (int descriptor : descriptors_)
        ::close(descriptor);
}

// Takes ownership: the descriptor stays open until destruction, which keeps the paths built from
// it valid for the lifetime of this object.
int FileArguments::keep(int descriptor) {
    descriptors_.push_back(descriptor);
    return descriptor;
}

// A negative descriptor means look up by name. Both calls describe the file behind a symbolic
// link, so a link and its target count as one input. A failure records nothing and is left for the
// later open to report.
void FileArguments::rememberInput(int descriptor, const std::string& name) {
    struct stat st {};
    const int done = descriptor >= 0 ? ::fstat(descriptor, &st) : ::stat(name.c_str(), &st);
    if (done == 0)
        inputs_.emplace_back(st.st_dev, st.st_ino);
}

void FileArguments::refuseInput(const std::string& name) const {
    struct stat st {};
    // A name that does not exist yet cannot be one of the inputs.
    if (::stat(name.c_str(), &st) != 0)
        return;
    // Comparing device and inode instead of text also catches "./a.jpg" against "a.jpg", hard
    // links and symbolic links.
    for (const auto& identity : inputs_) {
        if (identity.first == st.st_dev && identity.second == st.st_ino)
            throw Error((QStringLiteral("Cannot write file \"") + shownName(name) +
                         QStringLiteral("\". It is one of the input files; choose another output name."))
                            .toStdString());
    }
}

Bytes FileArguments::read(const std::string& name) {
    if (name != "-")
        return readFile(input(name));
    // With standard input redirected from a file, this records that file, so it cannot be chosen
    // as the output either.
    rememberInput(STDIN_FILENO, name);
    // An endless or huge stream is refused once it passes what one load may hold beside its
    // picture. It is gathered in pieces, so that it never holds more than that while it grows.
    const std::size_t limit = std::size_t(std::min<std::int64_t>(kMaxFileSize, decodeMemoryBudget() / 2));
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::vector<Bytes> pieces;
    std::size_t total = 0;
    for (;;) {
        // A short read leaves the piece partly filled and the next read continues in it: a pipe
        // delivering 64 KiB at a time fills one 1 MiB piece in 16 reads.
        if (pieces.empty() || pieces.back().size() == kPiece) {
            pieces.emplace_back();
            pieces.back().reserve(kPiece);
        }
        Bytes& piece = pieces.back();
        const std::size_t used = piece.size();
        piece.resize(kPiece);
        const ssize_t got = ::read(STDIN_FILENO, piece.data() + used, kPiece - used);
        // Cuts the piece back to the bytes really received; on an error or at the end, that is
        // what it held before.
        piece.resize(used + std::size_t(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw fileError("Cannot read file", QStringLiteral("-"), errno);
        }
        if (got == 0)
            break;
        total += std::size_t(got);
        // An input of exactly the limit is accepted.
        if (total > limit)
            throw Error("Cannot read file \"-\". The input is larger than the " + std::to_string(limit >> 20) +
                        " MiB a picture read here may take.");
    }
    // Input shorter than one piece, including an empty one, is returned without copying. Exactly 1
    // MiB has already opened a second, empty piece and is joined below.
    if (pieces.size() == 1)
        return std::move(pieces.front());
    Bytes bytes;
    bytes.reserve(total);
    for (Bytes& piece : pieces) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        // Frees each piece as soon as it is copied, so that memory use falls during the joining.
        Bytes().swap(piece);
    }
    return bytes;
}

void FileArguments::writeOutput(const std::string& name, const FileContent& content) {
    if (name != "-") {
        writeFileAtomically(output(name), content);
        return;
    }
    content([](ByteView bytes) {
        const std::uint8_t* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw fileError("Cannot write file", QStringLiteral("-"), errno);
            }
            // write() may accept only part of the bytes, so the loop goes on from the first one
            // not yet written.
            p += n;
            left -= std::size_t(n);
        }
    });
}

QString FileArguments::input(const std::string& name) {
    if (qtSpells(name)) {
        rememberInput(-1, name);
        return QFile::decodeName(QByteArray::fromStdString(name));
    }
    // O_PATH opens neither for reading nor a FIFO's writer wait; Qt opens the file for reading
    // again through the descriptor's link.
    const int descriptor = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        throw fileError("Cannot open file", shownName(name), errno);
    rememberInput(descriptor, name);
    const QString path = descriptorPath(keep(descriptor));
    standIns_.emplace_back(path, shownName(name));
    return path;
}

QString FileArguments::output(const std::string& name) {
    // Comes before any folder or file is created, so a refused name leaves nothing behind.
    refuseInput(name);
    if (qtSpells(name))
        return QFile::decodeName(QByteArray::fromStdString(name));
    const auto [folderName, fileName] = splitFolder(name);
    if (fileName.empty()) // a folder: let the writer report it
        return shownName(name);
    const int folder = ::open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw fileError("Cannot create file", shownName(name), errno);
    const QString folderPath = descriptorPath(keep(folder)) + u'/';
    // Only the folder part was unspellable, so the writer can create the file under its real name
    // through the folder's descriptor.
    if (qtSpells(fileName)) {
        const QString path = folderPath + QFile::decodeName(QByteArray::fromStdString(fileName));
        standIns_.emplace_back(path, shownName(name));
        return path;
    }
    // The name itself cannot be spelt: the writer writes into a private folder beside it, and
    // finish() moves the result to the name. The move stays in one folder's file system.
    const std::string standInDir = makeStandInDir(folder);
    if (standInDir.empty())
        throw fileError("Cannot create file", shownName(name), errno);
    // From here nothing appears under the requested name until finish() runs; without that call
    // the destructor deletes the result. The folder descriptor is only borrowed, as keep() owns
    // it.
    pending_.push_back(PendingOutput{folder, standInDir, fileName, shownName(name)});
    const QString standIn = folderPath + QString::fromLatin1(standInDir);
    // Both paths are registered because a message may name either the file or its folder.
    standIns_.emplace_back(standIn + u'/' + QLatin1String(kStandInFile), shownName(name));
    standIns_.emplace_back(standIn, shownName(name));
    return standIn + u'/' + QLatin1String(kStandInFile);
}

// The file goes before the folder, since only an empty folder can be removed. Failures are
// ignored: after a successful move the file is already gone.
void FileArguments::removeStandIn(const PendingOutput& output) const {
    const std::string file = output.standInDir + '/' + kStandInFile;
    ::unlinkat(output.folder, file.c_str(), 0);
    ::unlinkat(output.folder, output.standInDir.c_str(), AT_REMOVEDIR);
}

void FileArguments::finish() {
    std::vector<PendingOutput> pending;
    // Emptying the member first keeps the destructor from handling these outputs again.
    pending.swap(pending_);
    std::optional<Error> firstError;
    for (const PendingOutput& output : pending) {
        const std::string file = output.standInDir + '/' + kStandInFile;
        struct stat written {};
        // If the writer left no regular file there is nothing to move, and only the cleanup below
        // remains.
        if (::fstatat(output.folder, file.c_str(), &written, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(written.st_mode)) {
            struct stat existing {};
            // A rename would replace a symbolic link or FIFO itself, so anything but a regular
            // file at the target is refused. An existing regular file is replaced.
            if (::fstatat(output.folder, output.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISREG(existing.st_mode)) {
                if (!firstError)
                    firstError = fileError("Cannot create file", output.shownName,
                                           S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
            } else if (::renameat(output.folder, file.c_str(), output.folder, output.name.c_str()) != 0) {
                if (!firstError)
                    firstError = fileError("Cannot write file", output.shownName, errno);
            }
        }
        removeStandIn(output);
    }
    // Thrown only after the loop, so one failed output does not stop the others from being moved
    // and cleaned up; later errors are dropped.
    if (firstError)
        throw *firstError;
}

QString FileArguments::shown(QString message) const {
    // Longest first: one stand-in can be the beginning of another ("/proc/self/fd/5" and
    // "/proc/self/fd/51").
    std::vector<std::pair<QString, QString>> standIns = standIns_;
    std::sort(standIns.begin(), standIns.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [standIn, name] : standIns)
        message.replace(standIn, name);
    return message;
}

} // namespace vistrel::cli

/*
 * Keeps one table of entries per output folder, read from that folder's manifest at the first
 * question or record about it and written back whole. isDone and failedBefore look an output up
 * there and then compare the entry with the files on disk; record and recordFailure replace its
 * entry and mark the folder dirty. Writes are spaced out by time, and flush, which the destructor
 * also calls, writes what is left. One mutex guards the tables and the list of failed writes.
 */
#include "batch/resume_manifest.h"

#include <QStringDecoder>

#include "core/error.h"

#include "batch/file_names.h"
#include "batch/output_tree.h"
#include "core/error.h"
#include "core/safe_file.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

namespace {

constexpr char kDefaultName[] = ".vistrel-manifest";
constexpr auto kWriteInterval = std::chrono::milliseconds(200);

// Follows links, so a linked source counts by the time of the file it points to. Gives -1 when
// stat fails.
std::int64_t modificationTime(const QString& source) {
    struct stat st {};
    if (::stat(bytesOfName(source).constData(), &st) != 0)
        return -1;
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Does not follow links: a link or a folder at the output's name gives -1, a size parseManifest
// never lets in, so such an output is not taken for a finished one.
std::int64_t sizeOf(const QString& path) {
    struct stat st {};
    if (::lstat(bytesOfName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

std::pair<QString, QString> split(const QString& output) {
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    return {output.left(slash), output.mid(slash + 1)};
}

} // namespace


// The name comes last on a line, so it may hold spaces. When a name occurs twice, the later line
// wins. A finished line starts with a number and so cannot be mistaken for a failed one.
QHash<QString, ManifestEntry> parseManifest(const QByteArray& text) {
    QHash<QString, ManifestEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("failed ")) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 4)
                continue;
            bool timeOk = false;
            const std::int64_t time = parts[1].toLongLong(&timeOk);
            // A leading byte order mark is part of the stage text (fromUtf8 would drop it, and a
            // stage written back would then read differently).
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            const QString stage = utf8(QByteArray::fromPercentEncoding(parts[2]));
            // The name is cut from the line by offset, since split has broken it at its spaces.
            // For "failed 17 decode my cat.jpg" the offset is 6 + 2 + 6 + 3 = 17, which leaves "my
            // cat.jpg".
            const qsizetype at = parts[0].size() + parts[1].size() + parts[2].size() + 3;
            const QByteArray name = line.mid(at);
            if (timeOk && !stage.isEmpty() && !name.isEmpty())
                entries.insert(nameFromBytes(name), ManifestEntry{0, time, stage});
            continue;
        }
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (second < 0)
            continue;
        bool sizeOk = false, timeOk = false;
        const std::int64_t bytes = line.left(first).toLongLong(&sizeOk);
        const std::int64_t time = line.mid(first + 1, second - first - 1).toLongLong(&timeOk);
        const QByteArray name = line.mid(second + 1);
        if (sizeOk && timeOk && bytes >= 0 && !name.isEmpty())
            entries.insert(nameFromBytes(name), ManifestEntry{bytes, time, {}});
    }
    return entries;
}

// Lines come in the hash's order, which may differ from one write to the next; nothing may rely on
// it.
QByteArray manifestText(const QHash<QString, ManifestEntry>& entries) {
    QByteArray text;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QByteArray name = bytesOfName(it.key());
        if (name.isEmpty() || name.contains('\n'))
            continue;
        if (!it->failedStage.isEmpty()) {
            text += "failed " + QByteArray::number(it->sourceTime) + ' ' + it->failedStage.toUtf8().toPercentEncoding() +
                    ' ' + name + '\n';
            continue;
        }
        text += QByteArray::number(it->bytes) + ' ' + QByteArray::number(it->sourceTime) + ' ' + name + '\n';
    }
    return text;
}

ResumeManifests::ResumeManifests(QString manifestName, QString exportFolder)
    : manifestName_(manifestName.isEmpty() ? QString::fromLatin1(kDefaultName) : std::move(manifestName)),
      exportFolder_(std::move(exportFolder)) {}

// A write that fails here can no longer be asked about, so a caller that reports failures() has to
// call flush() first.
ResumeManifests::~ResumeManifests() {
    flush();
}

// Shards that share an output folder each get a manifest of their own, as a whole-file rewrite
// would otherwise drop the other shards' lines. Shard 3 of 8 gets ".vistrel-manifest-3-of-8".
QString ResumeManifests::manifestNameFor(int shardIndex, int shardCount) {
    if (shardCount <= 1)
        return QString::fromLatin1(kDefaultName);
    return QString::fromLatin1(kDefaultName) + QStringLiteral("-%1-of-%2").arg(shardIndex).arg(shardCount);
}

// Call with mutex_ held, and drop the reference before releasing it: another insertion into
// folders_ may move the entries. The folder is marked loaded before the read, so a manifest that
// cannot be read is not tried again and counts as empty. Loading before the first insertion is
// what keeps the earlier run's lines when the file is rewritten.
ResumeManifests::Folder& ResumeManifests::folderOf(const QString& folder) {
    Folder& state = folders_[folder];
    if (state.loaded)
        return state;
    state.loaded = true;
    // Our own manifest: read as bytes, every line that does not parse is ignored.
    QFile file;
    int fd = -1;
    if (exportFolder_.isEmpty()) {
        // Without O_NONBLOCK, opening a FIFO at this name would wait for a writer; with it the
        // open returns and the S_ISREG check below turns the FIFO away.
        fd = ::open(bytesOfName(folder + QLatin1Char('/') + manifestName_).constData(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } else {
        try {
            const FolderHandle handle = openOutputFolder(exportFolder_, folderBelow(exportFolder_, folder), false);
            fd = ::openat(handle.fd(), bytesOfName(manifestName_).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        } catch (const std::exception&) {
            return state; // a folder not there yet, or behind a link: no manifest
        }
    }
    if (fd < 0)
        return state;
    struct stat st {};
    // No manifest of ours comes near the cap (a million outputs take some 60 MB).
    constexpr qint64 kMaxManifest = qint64(256) << 20;
    // Checked on the descriptor and not by name, so the file that is judged is the file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxManifest ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return state;
    }
    state.entries = parseManifest(file.readAll());
    return state;
}

bool ResumeManifests::isDone(const QString& output, const QString& source, std::int64_t* bytes) {
    const auto [folder, name] = split(output);
    ManifestEntry entry;
    {
        std::lock_guard lock(mutex_);
        const Folder& state = folderOf(folder);
        const auto found = state.entries.constFind(name);
        if (found == state.entries.constEnd() || !found->failedStage.isEmpty())
            return false;
        entry = *found;
    }
    // The entry was copied so that these file system calls run outside the lock and a slow disk
    // does not hold up other threads. The times must be equal: an older source counts as changed
    // too.
    if (sizeOf(output) != entry.bytes || modificationTime(source) != entry.sourceTime)
        return false;
    if (bytes)
        *bytes = entry.bytes;
    return true;
}

void ResumeManifests::record(const QString& output, const QString& source, std::int64_t bytes) {
    const auto [folder, name] = split(output);
    const std::int64_t time = modificationTime(source);
    std::lock_guard lock(mutex_);
    Folder& state = folderOf(folder);
    state.entries.insert(name, ManifestEntry{bytes, time, {}});
    state.dirty = true;
    // written starts at the clock's epoch, so a folder's first record is normally written at once.
    // One that follows within 200 ms only leaves the folder dirty, for a later record or flush to
    // write.
    if (std::chrono::steady_clock::now() - state.written >= kWriteInterval)
        write(folder, state);
}

std::optional<QString> ResumeManifests::failedBefore(const QString& output, const QString& source) {
    const auto [folder, name] = split(output);
    ManifestEntry entry;
    {
        std::lock_guard lock(mutex_);
        const Folder& state = folderOf(folder);
        const auto found = state.entries.constFind(name);
        if (found == state.entries.constEnd() || found->failedStage.isEmpty())
            return std::nullopt;
        entry = *found;
    }
    if (modificationTime(source) != entry.sourceTime)
        return std::nullopt;
    return entry.failedStage;
}

void ResumeManifests::recordFailure(const QString& output, const QString& source, const QString& stage) {
    const auto [folder, name] = split(output);
    const std::int64_t time = modificationTime(source);
    if (time < 0)
        return; // a source that is gone is not skipped next time either
    std::lock_guard lock(mutex_);
    Folder& state = folderOf(folder);
    // An output has one entry, so a failure replaces a finished one, and a later success replaces
    // the failure.
    state.entries.insert(name, ManifestEntry{0, time, stage});
    state.dirty = true;
    if (std::chrono::steady_clock::now() - state.written >= kWriteInterval)
        write(folder, state);
}

// A folder whose last write failed is still dirty and is tried again here.
void ResumeManifests::flush() {
    std::lock_guard lock(mutex_);
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
        if (it->dirty)
            write(it.key(), *it);
}

std::vector<std::pair<QString, QString>> ResumeManifests::failures() {
    std::lock_guard lock(mutex_);
    return failures_;
}

// Call with mutex_ held. The mutex is not recursive, so nothing in here may call flush() or
// failures().
void ResumeManifests::write(const QString& folder, Folder& state) {
    const QByteArray text = manifestText(state.entries);
    const QString path = folder + QLatin1Char('/') + manifestName_;
    try {
        // writeFileAtomically cannot spell a folder that is not valid UTF-8; such folders go
        // without a manifest, so their files are converted again on a resume.
        const ByteView bytes(reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size()));
        if (!exportFolder_.isEmpty()) {
            const FolderHandle handle = openOutputFolder(exportFolder_, folderBelow(exportFolder_, folder), false);
            PublishOptions options;
            options.replace = true;
            publishOutput(handle.fd(), bytesOfName(manifestName_), bytes, options);
        } else if (!holdsRawBytes(path)) {
            writeFileAtomically(path, bytes);
        }
        // Also reached for a folder skipped for its raw bytes, which then stays quiet until its
        // next record.
        state.dirty = false;
    } catch (const Error& e) {
        // A manifest that cannot be written costs the resume its shortcut; the run says so once.
        const bool known = std::any_of(failures_.begin(), failures_.end(),
                                       [&path](const auto& failure) { return failure.first == path; });
        if (!known)
            failures_.emplace_back(path, QString::fromStdString(e.reason().empty() ? e.what() : e.reason()));
    }
    // Set after a failure too, so a folder that cannot be written is retried at this pace and not
    // for every output.
    state.written = std::chrono::steady_clock::now();
}

} // namespace vistrel::batch

#pragma once
// What a batch has finished, kept beside its outputs so that a run that was killed (a shard
// stopped by its job engine, a machine that went down) can be started again and redo only the
// rest. Each output folder holds a manifest per shard (".vistrel-manifest" or
// ".vistrel-manifest-K-of-N"): one line per finished output, "<output bytes> <source modification
// time in ns> <output name>", written whole as a new file renamed over the old one, so that it
// always describes outputs that were complete (every output itself is renamed into place whole).
// An output counts as done when its line is there, the output still has that size and its source
// still has that modification time; anything else is converted again.
// A file that failed has a line "failed <source modification time in ns> <stage> <output name>"
// instead (the stage percent-encoded, so it holds no space), so that a run started again can
// skip it while its source is unchanged rather than fail it again.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vistrel::batch {

struct ManifestEntry {
    std::int64_t bytes = 0;      // the output's size
    std::int64_t sourceTime = 0; // the source's modification time, ns since the epoch
    QString failedStage;         // the stage it failed at; empty for a finished output
    bool operator==(const ManifestEntry&) const = default;
};

// The entries of a manifest's text by output name; lines that do not parse are left out.
QHash<QString, ManifestEntry> parseManifest(const QByteArray& text);
// The text of the entries, which parseManifest reads back unchanged (names holding a line
// break are left out: they cannot be written on a line).
QByteArray manifestText(const QHash<QString, ManifestEntry>& entries);

class ResumeManifests {
public:
    // manifestName: the file name of the manifests ("" for the default).
    // exportFolder: the root of the output tree; the folders below it are opened without
    // following links (output_tree.h). Empty: the manifests' folders are opened as named.
    explicit ResumeManifests(QString manifestName = {}, QString exportFolder = {});
    ~ResumeManifests(); // writes what is still pending

    ResumeManifests(const ResumeManifests&) = delete;
    ResumeManifests& operator=(const ResumeManifests&) = delete;

    // Whether the output of the source was finished by an earlier run; its size when it was.
    bool isDone(const QString& output, const QString& source, std::int64_t* bytes = nullptr);

    // Records a finished output. The folder's manifest is rewritten at most every 200 ms (and at
    // flush), so a long run does not spend its time on it: a kill loses at most the lines of that
    // moment, whose outputs are then converted again.
    void record(const QString& output, const QString& source, std::int64_t bytes);

    // The stage the source failed at in an earlier run whose record is still valid (its source
    // has not changed since); nothing when it has no such record.
    std::optional<QString> failedBefore(const QString& output, const QString& source);
    // Records that the source failed at the stage (its output named by `output`).
    void recordFailure(const QString& output, const QString& source, const QString& stage);

    // Writes every folder's pending lines now.
    void flush();

    // Manifests that could not be written (a FIFO, a link or a folder at the name, a full disk),
    // each once, as (manifest path, the system's reason), in the order they failed.
    std::vector<std::pair<QString, QString>> failures();

    static QString manifestNameFor(int shardIndex, int shardCount);

private:
    struct Folder {
        bool loaded = false;
        bool dirty = false;
        QHash<QString, ManifestEntry> entries; // by output name
        std::chrono::steady_clock::time_point written{};
    };

    Folder& folderOf(const QString& folder);
    void write(const QString& folder, Folder& state);

    QString manifestName_;
    QString exportFolder_;
    std::mutex mutex_;
    std::vector<std::pair<QString, QString>> failures_;
    QHash<QString, Folder> folders_;
};

} // namespace vistrel::batch

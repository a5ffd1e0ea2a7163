#pragma once
// The compression graph's calculation: the picture copy encoded once per quality from 0 to 100
// (quality 0 as 1, with the encoding the caller asks for; baseline unless told) into memory, at most a given number of encodes at a time,
// the next started as soon as one ends. Each encode runs as a BackgroundTask (a graph
// worker) that owns its buffer and only reads the shared, immutable picture copy; it reports
// its line or its failure to the calculation's thread through a queued call. The calculation
// itself lives on a thread with an event loop (the interface thread) and never blocks it.
#include "core/task_runner.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vistrel::graph {

inline constexpr int kFirstQuality = 0;
inline constexpr int kLastQuality = 100;

// "qqq|kb": the quality with three digits, "|", the byte count divided by 1024.
QString resultLine(int quality, qint64 bytes);

struct Point {
    int quality = 0;
    int kb = 0;
};
// The points of result lines in their order; lines that are not "digits|digits" are skipped.
std::vector<Point> pointsOf(const QStringList& lines);

// One encode of a calculation over every format: its file's size and its SSIM against the picture.
struct FormatPoint {
    int quality = 0;
    qint64 bytes = 0;
    double ssim = 0;
    double score = 0; // SSIMULACRA 2, for the "Size / Score" view
};

// The processor count: the hardware's thread count, 1 when it reports none.
int processorCount();

class Calculation : public QObject {
    Q_OBJECT
public:
    explicit Calculation(QObject* parent = nullptr);
    // Encodes still running are stopped early and their threads joined; nothing is reported.
    ~Calculation() override;

    // Starts a calculation of the picture with at most maxWorkers encodes at a time. Does
    // nothing and returns false while a calculation runs (until finished() has been emitted).
    // Every quality is encoded with `encoding`, and `extraBytes` (the metadata's segments the
    // written file carries, the same at every quality) added to its size, so that the sizes
    // are those of the files the caller writes.
    // With everyFormat, each quality is also encoded as WebP and AVIF, their files carrying
    // `metadata` as those formats hold it (so that their sizes too are those the caller writes),
    // every file is decoded and its SSIM against the picture measured on the encode's thread,
    // and formatPoints() holds them; the JPEG lines stay as they are without it. The encodes
    // go quality by quality, JPEG, WebP, AVIF at each, so an abort leaves all three curves
    // the same length.
    bool start(std::shared_ptr<const Picture> picture, int maxWorkers, const JpegEncoding& encoding = false,
               std::int64_t extraBytes = 0, bool everyFormat = false,
               std::shared_ptr<const PhotoMetadata> metadata = nullptr);
    // The abort request: no further encode is started (aborted() tells when the calculation
    // acted on it); encodes already started run to their end and their lines count. A request
    // made when every quality has been started has nothing to stop.
    void requestAbort();

    bool running() const { return running_; }
    // Graph workers started and not yet ended.
    int activeWorkers() const { return encodes_.counts().running; }
    // The lines of the last calculation as they arrived (sorted once it finished).
    const QStringList& lines() const { return lines_; }
    // The last calculation's points of the format by quality (sorted once it finished); empty
    // unless it ran over every format.
    const std::vector<FormatPoint>& formatPoints(EncodeFormat format) const {
        static const std::vector<FormatPoint> none;
        const auto found = formatPoints_.find(format);
        return found == formatPoints_.end() ? none : found->second;
    }

signals:
    // An encode for this quality was started (the gauge follows it).
    void workerStarted(int quality);
    // An encode failed; its line is missing.
    void encodeFailed(int quality, const QString& message);
    // The calculation acted on the abort request: no more encodes are started.
    void aborted();
    // Every started encode has ended; the lines sorted as text.
    void finished(const QStringList& sortedLines);

private:
    void fill();
    int taskCount() const;
    void launch(int task);
    void workerEnded(TaskRunner::TaskId worker, int task, const QString& line, const FormatPoint& point,
                     const QString& error);

    std::shared_ptr<const Picture> picture_;
    JpegEncoding encoding_ = false;
    std::int64_t extraBytes_ = 0;
    bool everyFormat_ = false;
    std::shared_ptr<const PhotoMetadata> metadata_; // what the WebP and AVIF files carry
    // The running encodes, at most maxWorkers at once, each under a token of its own: cancelled
    // only when the calculation is destroyed.
    TaskRunner encodes_{1};
    QStringList lines_;
    std::map<EncodeFormat, std::vector<FormatPoint>> formatPoints_; // with every format
    int next_ = 0; // the next task (the quality, times three over every format)
    bool running_ = false;
    bool abortRequested_ = false;
    bool stopped_ = false;
};

} // namespace vistrel::graph

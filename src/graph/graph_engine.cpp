/*
 * Encodes one picture over a range of qualities on worker threads and gathers the file sizes, plus
 * similarity figures when every format is asked for. start() resets the state and calls fill(),
 * which launches tasks while there is room. A worker that ends posts workerEnded() to the
 * calculation's thread, which stores the result and calls fill() again until no task is left. The
 * flags, the task counter and the result lists are used on that thread alone, so they need no
 * lock.
 */
#include "core/processors.h"
#include "graph/graph_engine.h"

#include "core/format_registry.h"
#include "core/ssimulacra2.h"

#include "core/jpeg_codec.h"
#include "core/memory_trim.h"
#include "core/ssim.h"

#include <QTimer>

#include <algorithm>
#include <thread>

namespace vistrel::graph {

// Quality 7 with 20980 bytes gives "007|20": the division drops the remainder. The leading zeros
// make sorting the lines as text the same as sorting them by quality.
QString resultLine(int quality, qint64 bytes) {
    return QStringLiteral("%1|%2").arg(quality, 3, 10, QLatin1Char('0')).arg(bytes / 1024);
}

std::vector<Point> pointsOf(const QStringList& lines) {
    std::vector<Point> points;
    points.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        // Skips lines without a bar and lines that begin with one, which have no quality to read.
        if (bar <= 0)
            continue;
        bool qualityOk = false, sizeOk = false;
        const int quality = line.left(bar).toInt(&qualityOk);
        const int kb = line.mid(bar + 1).toInt(&sizeOk);
        if (qualityOk && sizeOk)
            points.push_back({quality, kb});
    }
    return points;
}

int processorCount() { return usableProcessors(); }

Calculation::Calculation(QObject* parent) : QObject(parent) {}

// The runner asks every encode to stop, then waits for them; reports the workers posted
// meanwhile are dropped with this object.
Calculation::~Calculation() = default;

namespace {
constexpr int kQualities = kLastQuality - kFirstQuality + 1;
int formatCount() { return int(outputFormats().size()); }
// With every format, task t encodes quality t / formats in the format t % formats.
EncodeFormat formatOfTask(int task, bool everyFormat) {
    return everyFormat ? outputFormats()[std::size_t(task % formatCount())].format : EncodeFormat::Jpeg;
}
} // namespace

int Calculation::taskCount() const { return everyFormat_ ? formatCount() * kQualities : kQualities; }

bool Calculation::start(std::shared_ptr<const Picture> picture, int maxWorkers, const JpegEncoding& encoding,
                        std::int64_t extraBytes, bool everyFormat,
                        std::shared_ptr<const PhotoMetadata> metadata) {
    // A refused call leaves the running calculation's state untouched.
    if (running_ || !picture)
        return false;
    picture_ = std::move(picture);
    encoding_ = encoding;
    extraBytes_ = std::max<std::int64_t>(extraBytes, 0);
    encodes_.setLimit(maxWorkers);
    encodes_.resetCounts();
    everyFormat_ = everyFormat;
    metadata_ = std::move(metadata);
    lines_.clear();
    formatPoints_.clear();
    next_ = 0;
    // Clears a request made while nothing was running, which would otherwise stop this calculation
    // at its first task.
    abortRequested_ = false;
    stopped_ = false;
    running_ = true;
    // The first encodes start inside this call, so workerStarted() is emitted before start()
    // returns.
    fill();
    return true;
}

void Calculation::requestAbort() {
    abortRequested_ = true;
    // The start loop acts on it now rather than when the next slot frees up: starting another
    // encode after the user asked to stop would only delay the end.
    if (running_ && !stopped_ && next_ < taskCount())
        QTimer::singleShot(0, this, &Calculation::fill);
}

// Can be entered again from a slot of the signals emitted here and in launch(), so the state is
// updated before each emit.
void Calculation::fill() {
    if (!running_)
        return;
    while (!stopped_ && next_ < taskCount()) {
        if (abortRequested_) {
            abortRequested_ = false;
            stopped_ = true;
            emit aborted(); // may show a box; reports arriving meanwhile re-enter fill()
            break;
        }
        // No waiting here: workerEnded() calls fill() again once a place is free.
        if (!encodes_.hasRoom())
            return;
        // The counter moves on before launch() runs, so a nested fill() cannot start the same task
        // twice.
        launch(next_++);
    }
    // running_ is tested again because a nested fill() during aborted() may already have finished
    // the calculation; finished() is thus emitted once.
    if (running_ && encodes_.counts().running == 0 && (stopped_ || next_ >= taskCount())) {
        // Cleared before finished() is emitted, so that a slot may start the next calculation.
        running_ = false;
        picture_.reset();
        metadata_.reset();
        lines_.sort();
        // Encodes end in no fixed order, so the points have to be sorted here.
        for (auto& [format, points] : formatPoints_)
            std::sort(points.begin(), points.end(),
                      [](const FormatPoint& a, const FormatPoint& b) { return a.quality < b.quality; });
        emit finished(lines_);
    }
}

// The worker gets copies of the settings and its own shares of the picture and metadata, so it
// never reads the members from its thread.
void Calculation::launch(int task) {
    std::shared_ptr<const Picture> picture = picture_;
    const JpegEncoding encoding = encoding_;
    const std::int64_t extra = extraBytes_;
    const bool everyFormat = everyFormat_;
    std::shared_ptr<const PhotoMetadata> metadata = metadata_;
    // With three formats, task 7 is quality 7 / 3 = 2 in the format at index 7 % 3 = 1.
    const int quality = kFirstQuality + (everyFormat ? task / formatCount() : task);
    const EncodeFormat format = formatOfTask(task, everyFormat);
    encodes_.start([this, picture, metadata, task, quality, format, encoding, extra,
                    everyFormat](TaskRunner::TaskId worker, const CancelToken& cancel) {
        QString line, error;
        FormatPoint point{quality, 0, 0};
        try {
            Bytes file;
            if (format == EncodeFormat::Jpeg) {
                // Quality 0 is encoded as 1 but still reported as 0, so the curve keeps its first
                // point.
                encodeJpeg(*picture, {std::max(quality, 1), encoding}, file, cancel.flag());
                point.bytes = qint64(file.size()) + extra;
                line = resultLine(quality, point.bytes);
            } else {
                // The graph runs one encode per processor: the AV1 encoder gets this thread alone.
                encodePicture(*picture,
                              EncodeRequest{format, std::max(quality, 1), false, metadata.get(), EncodeEffort{4, 6, 1}},
                              file, cancel.flag());
                // No extra bytes are added here, since the metadata was handed to the encoder and
                // is part of the file.
                point.bytes = qint64(file.size());
            }
            if (everyFormat) {
                const Picture decoded = decodeEncoded(format, file, cancel.flag());
                point.ssim = structuralSimilarity(*picture, decoded, 1, cancel.flag());
                // Pictures too small to score keep 0, below the view's axis.
                try {
                    point.score = ssimulacra2(*picture, decoded, 1, cancel.flag());
                } catch (const Error&) {
                }
            }
        } catch (const Cancelled&) {
            return; // the calculation is being destroyed: nobody listens
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The queued call moves the result to the calculation's thread; the worker itself changes
        // no member.
        QMetaObject::invokeMethod(
            this, [this, worker, task, line, point, error] { workerEnded(worker, task, line, point, error); },
            Qt::QueuedConnection);
    });
    emit workerStarted(quality);
    trimMemory();
}

void Calculation::workerEnded(TaskRunner::TaskId worker, int task, const QString& line, const FormatPoint& point,
                              const QString& error) {
    // The place is given back before fill() runs below, which needs it to launch the next task or
    // to see that the last encode has ended.
    encodes_.end(worker); // its report was its last act
    const EncodeFormat format = formatOfTask(task, everyFormat_);
    // A failed encode adds neither a line nor a point, but the calculation goes on with the
    // remaining tasks.
    if (!error.isEmpty()) {
        emit encodeFailed(point.quality, error);
    } else {
        if (format == EncodeFormat::Jpeg)
            lines_ << line;
        if (everyFormat_)
            formatPoints_[format].push_back(point);
    }
    fill();
}

} // namespace vistrel::graph

#include "graph/graph_engine.h"

#include "core/jpeg_codec.h"
#include "core/memory_trim.h"

#include <QTimer>

#include <algorithm>
#include <thread>

namespace vistrel::graph {

QString resultLine(int quality, qint64 bytes) {
    return QStringLiteral("%1|%2").arg(quality, 3, 10, QLatin1Char('0')).arg(bytes / 1024);
}

std::vector<Point> pointsOf(const QStringList& lines) {
    std::vector<Point> points;
    points.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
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

int processorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : int(count);
}

Calculation::Calculation(QObject* parent) : QObject(parent) {}

Calculation::~Calculation() {
    // All are asked to stop before the first is waited for.
    for (auto& [quality, worker] : workers_)
        worker.cancel();
    workers_.clear();
    // Reports the workers posted meanwhile are dropped with this object.
}

bool Calculation::start(std::shared_ptr<const Picture> picture, int maxWorkers, const JpegEncoding& encoding,
                        std::int64_t extraBytes) {
    if (running_ || !picture)
        return false;
    picture_ = std::move(picture);
    encoding_ = encoding;
    extraBytes_ = std::max<std::int64_t>(extraBytes, 0);
    maxWorkers_ = std::max(1, maxWorkers);
    lines_.clear();
    next_ = kFirstQuality;
    abortRequested_ = false;
    stopped_ = false;
    running_ = true;
    fill();
    return true;
}

void Calculation::requestAbort() {
    abortRequested_ = true;
    // The start loop acts on it now rather than when the next slot frees up: starting another
    // encode after the user asked to stop would only delay the end.
    if (running_ && !stopped_ && next_ <= kLastQuality)
        QTimer::singleShot(0, this, &Calculation::fill);
}

void Calculation::fill() {
    if (!running_)
        return;
    while (!stopped_ && next_ <= kLastQuality) {
        if (abortRequested_) {
            abortRequested_ = false;
            stopped_ = true;
            emit aborted(); // may show a box; reports arriving meanwhile re-enter fill()
            break;
        }
        if (active_ >= maxWorkers_)
            return;
        launch(next_++);
    }
    if (running_ && active_ == 0 && (stopped_ || next_ > kLastQuality)) {
        running_ = false;
        picture_.reset();
        lines_.sort();
        emit finished(lines_);
    }
}

void Calculation::launch(int quality) {
    ++active_;
    std::shared_ptr<const Picture> picture = picture_;
    const JpegEncoding encoding = encoding_;
    const std::int64_t extra = extraBytes_;
    workers_[quality].start([this, picture, quality, encoding, extra](const CancelToken& cancel) {
        QString line, error;
        try {
            Bytes jpeg;
            encodeJpeg(*picture, {std::max(quality, 1), encoding}, jpeg, cancel.flag());
            line = resultLine(quality, qint64(jpeg.size()) + extra);
        } catch (const Cancelled&) {
            return; // the calculation is being destroyed: nobody listens
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, quality, line, error] { workerEnded(quality, line, error); }, Qt::QueuedConnection);
    });
    emit workerStarted(quality);
    trimMemory();
}

void Calculation::workerEnded(int quality, const QString& line, const QString& error) {
    auto worker = workers_.find(quality);
    if (worker != workers_.end()) {
        worker->second.wait(); // its report was its last act
        workers_.erase(worker);
    }
    --active_;
    if (error.isEmpty())
        lines_ << line;
    else
        emit encodeFailed(quality, error);
    fill();
}

} // namespace vistrel::graph

/*
 * Turns editing commands into jobs for a worker thread and applies their results on the main
 * thread. A command goes through submit() into queue_; startNext() hands the front request a
 * snapshot of the shared pictures and two cancel tokens, and the job's outcome comes back through
 * the event loop to finish(). There the pictures, figures and cache are updated, work still owed
 * is queued, the caller's callback runs and the next request starts. Since the model's fields are
 * touched on the main thread alone, there are no locks; running_ and delivering_ keep requests
 * from overlapping instead. A null worker_ marks a stopped model.
 */
#include "editor/editor_model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

namespace vistrel {

EditorModel::EditorModel(QObject* parent) : QObject(parent), worker_(std::make_unique<SerialWorker>()) {}

// Stopping here joins the worker while the members still exist. An outcome already posted finds
// its QPointer null once the object is gone.
EditorModel::~EditorModel() { stop(); }

// The tokens are cancelled before the worker is reset, because the reset waits for the running job
// and would otherwise wait for its full length.
void EditorModel::stop() {
    stopToken_.cancel();
    if (runningCancel_)
        runningCancel_->cancel();
    queue_.clear();
    idleTasks_.clear();
    // Joins the worker: a running job ends (its probe stops early), its outcome is dropped.
    worker_.reset();
    // finish() returns early once worker_ is gone, so the running state has to be cleared here; a
    // leftover running_ would keep busy() true.
    running_ = false;
    runningCancel_.reset();
    runningRequest_.reset();
    owedProbe_.reset();
    owedSsim_.reset();
    owedScore_ = false;
}

// Follow-up measuring is left out, so after a probe whose SSIM is still owed this returns false
// while running_ is true, and idle tasks may run during the measuring.
bool EditorModel::busy() const {
    if (running_ && runningKind_ != Kind::FollowUp)
        return true;
    for (const auto& waiting : queue_)
        if (waiting->kind != Kind::FollowUp)
            return true;
    return false;
}

// Copies shared pointers, not pixels, so a job keeps its pictures alive even if the model replaces
// its own meanwhile. The values must keep the order of EditorSnapshot's fields: two neighbours of
// the same type, such as working_ and inputView_, would swap without a compile error.
EditorSnapshot EditorModel::snapshot() const {
    return {working_, inputView_, inputKb(), workingCopyPath_, outputJpeg_, output_, metadata_, outputMetadata_};
}

// The reference is good until a later probe replaces outputJpeg_; a caller that needs the bytes
// longer holds sharedOutputJpeg() instead.
const Bytes& EditorModel::outputJpeg() const {
    static const Bytes none;
    return outputJpeg_ ? *outputJpeg_ : none;
}

// Queues a request and trims what it makes pointless. With a probe running and another probe-only
// request waiting, a new probe cancels the first and takes the place of the second, so one request
// waits, not two. A NoProbe request trims nothing. On a stopped model the request is queued too,
// but startNext() empties the queue.
void EditorModel::submit(Kind kind, ProbeParams params, Work work, Done done) {
    auto request = std::make_shared<Request>(Request{kind, std::move(work), std::move(done), params});
    if (kind != Kind::NoProbe) {
        // The probe that runs now would only be replaced by this request's probe.
        if (running_ && runningKind_ != Kind::NoProbe && runningCancel_)
            runningCancel_->cancel();
        // A waiting probe-only request is replaced by a newer one.
        if (kind == Kind::ProbeOnly && !queue_.empty() && queue_.back()->kind == Kind::ProbeOnly)
            queue_.pop_back();
        // So is the waiting SSIM of the last probe (it is queued again if that probe's output
        // stays: see queueOwedWork).
        std::erase_if(queue_, [](const auto& waiting) { return waiting->kind == Kind::FollowUp; });
    }
    queue_.push_back(std::move(request));
    setBusy();
    // During a delivery the request stays queued, and finish() starts it after the callback
    // returns. Its snapshot is then taken from a fully applied state.
    if (!running_ && !delivering_)
        startNext();
}

// Queues at most one piece of owed work, and none while a request waits, since finish() comes back
// here after that one. An owed probe goes first: its output would replace the one the SSIM and
// score are about. After the SSIM is taken, the finish() of that job leads here again and the
// score gets its turn.
void EditorModel::queueOwedWork() {
    if (!queue_.empty() || !working_)
        return;
    if (!owedProbe_) {
        // The SSIM first (the quicker figure), then the score.
        if (owedSsim_ && output_ && inputView_) {
            // The job holds its own reference, so the partial result outlives a reset of owedSsim_
            // on the main thread.
            const std::shared_ptr<const SsimProgress> left = owedSsim_;
            queue_.push_back(std::make_shared<Request>(Request{
                Kind::FollowUp,
                [left](const EditorSnapshot& s, const JobTokens& c) { return jobs::finishSsim(s, *left, c); },
                {}, {}}));
        } else if (owedScore_ && output_ && inputView_) {
            queue_.push_back(std::make_shared<Request>(Request{
                Kind::FollowUp, [](const EditorSnapshot& s, const JobTokens& c) { return jobs::finishScore(s, c); },
                {}, {}}));
        }
        return;
    }
    // Cleared before queueing so that the same probe is not queued twice; if this run is
    // superseded as well, finish() records it anew.
    const ProbeParams params = *owedProbe_;
    owedProbe_.reset();
    // Has no callback: that of the superseded request is handled by finish() when its own outcome
    // arrives.
    queue_.push_back(std::make_shared<Request>(Request{
        Kind::ProbeOnly, [params](const EditorSnapshot& s, const JobTokens& c) { return jobs::probe(s, params, c); },
        {}, params}));
}

void EditorModel::startNext() {
    if (!worker_)
        queue_.clear(); // stopped: nothing runs any more
    if (queue_.empty()) {
        // The queue has run dry, so this is where listeners may learn that the model is no longer
        // busy.
        setBusy();
        return;
    }
    std::shared_ptr<Request> request = queue_.front();
    queue_.pop_front();
    running_ = true;
    runningKind_ = request->kind;
    runningRequest_ = request;
    // A new token for this request, so that the cancelling of an earlier probe does not carry over
    // to it.
    runningCancel_ = CancelToken();
    // A request still waiting behind this one that ends in a probe makes this probe pointless.
    for (const auto& waiting : queue_)
        if (waiting->kind != Kind::NoProbe && request->kind != Kind::NoProbe)
            runningCancel_->cancel();
    // Taken at the start, not when the request was made: a resize queued behind a load sees the
    // loaded picture, not the one before it.
    const EditorSnapshot state = snapshot();
    const JobTokens tokens{stopToken_, *runningCancel_};
    QPointer<EditorModel> self(this);
    worker_->post([self, request, state, tokens]() {
        JobOutcome outcome = request->work(state, tokens);
        if (tokens.probe.cancelled()) {
            // Finished, but a newer request superseded it meanwhile: the figures are dropped.
            if (outcome.probe) {
                // Nothing but the probe's results is dropped. A superseded resize still hands over
                // its new working picture, and the flag makes finish() note the probe as owed.
                outcome.probe.reset();
                outcome.differenceMap.reset();
                outcome.probeSuperseded = true;
            }
        }
        // Posted to qApp, so the worker never dereferences the model; self is tested on the main
        // thread, where the model lives.
        QMetaObject::invokeMethod(
            qApp,
            [self, request, outcome = std::move(outcome)]() mutable {
                if (self)
                    self->finish(request, std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

// The order matters: pictures and their version first, then the probe that was made from them,
// then late measurements, and the callback last, so that it sees the complete new state.
void EditorModel::finish(const std::shared_ptr<Request>& request, JobOutcome outcome) {
    if (!worker_)
        return; // stopped: an outcome still on its way is dropped
    running_ = false;
    runningCancel_.reset();
    runningRequest_.reset();
    // Requests made by the slots of the signals below, or by the follow-up, wait until the
    // outcome is applied whole.
    delivering_ = true;
    if (outcome.source)
        source_ = std::move(*outcome.source);
    // Moving the pointer out leaves the optional set but holding null. The tests further down and
    // in rememberProbe() still see that a picture came, while a callback must read the picture
    // from the model.
    if (outcome.working) {
        working_ = std::move(*outcome.working);
        // A load starts unchanged; every other new working picture is a change not yet saved.
        unsaved_ = !outcome.titlePath;
    }
    if (outcome.exif)
        exif_ = *outcome.exif;
    if (outcome.metadata)
        metadata_ = *outcome.metadata;
    // The version rises before the probe is handled, so rememberProbe() files its figures under
    // the new pictures. lastProbe_ is cleared because the figures shown until now belong to the
    // old version.
    if (outcome.working || outcome.inputView) {
        ++pictureVersion_;
        cache_.dropOlderThan(pictureVersion_);
        lastProbe_.reset();
    }
    if (outcome.inputView) {
        inputView_ = std::move(*outcome.inputView);
        emit inputViewChanged();
    }
    // Keeps the quality a search has already settled on: a fit asked for at 74 that chose 61 is
    // made good at 61, without searching again.
    if (outcome.probeSuperseded) {
        owedProbe_ = request->params;
        if (outcome.qualityChoice)
            owedProbe_->quality = outcome.qualityChoice->quality;
    }
    // A probe's output makes any older map stale; the map made with it, if any, replaces it.
    if (outcome.differenceMap || (outcome.probe && differenceMap_)) {
        // An unset map and a map that could not be made both end as null here, so a map of an
        // earlier output is not left beside a new one.
        differenceMap_ = outcome.differenceMap.value_or(nullptr);
        emit differenceMapChanged();
    }
    if (outcome.probe) {
        // Any delivered probe settles the owed one, whichever request it came from.
        owedProbe_.reset();
        outputJpeg_ = std::move(outcome.probe->jpeg);
        outputMetadata_ = outcome.probe->metadata;
        output_ = std::move(outcome.probe->decoded);
        figures_ = outcome.probe->figures;
        // Overwrites what was owed for the previous output, also with null when this probe left no
        // SSIM for later.
        owedSsim_ = outcome.probe->ssimLeft;
        owedScore_ = figures_->scorePending;
        outcome.probe->decoded.reset();
        // Comes before probed(), because it may fill in a score known from earlier that the slots
        // should already find in the figures.
        rememberProbe(*request, outcome);
        emit probed();
    }
    if (outcome.measuredSsim)
        takeMeasuredSsim(*outcome.measuredSsim);
    // The busy state is settled before the command's own follow-up runs, which may show a
    // modal box; requests made meanwhile wait until it returns.
    queueOwedWork();
    setBusy();
    // A superseded probe-only request ends silently. Other kinds still report and call back, since
    // they may have changed the picture or written a file.
    const bool dropped = request->kind == Kind::ProbeOnly && outcome.probeSuperseded;
    if (!dropped && outcome.failed())
        emit failed(outcome.error);
    if (request->done && !dropped)
        request->done(outcome);
    delivering_ = false;
    startNext();
    emit delivered();
    // Comes last, so a request that startNext() has just started holds the idle tasks back.
    runIdleTasks();
}

// Takes a late figure only if it compares the very pictures shown now, tested by pointer: a
// measurement of an output that a newer probe has replaced is ignored. A measurement that found
// nothing still ends the pending state, so it is not queued again.
void EditorModel::takeMeasuredSsim(const MeasuredSsim& measured) {
    if (measured.isScore) {
        if (!owedScore_ || !figures_ || measured.output != output_ || measured.inputView != inputView_)
            return;
        owedScore_ = false;
        figures_->score = measured.score;
        figures_->scorePending = false;
        // lastProbe_ is empty when the output shown was not filed, as after an amount try-out; the
        // score then goes into the figures alone.
        if (lastProbe_ && measured.score)
            cache_.store(lastProbe_->first, lastProbe_->second, CachedProbe{0, std::nullopt, std::nullopt, measured.score, {}});
        emit scoreMeasured();
        return;
    }
    // Only for the output and input view the figures are about.
    if (!owedSsim_ || !figures_ || measured.output != output_ || measured.inputView != inputView_)
        return;
    owedSsim_.reset();
    figures_->ssim = measured.ssim;
    figures_->ssimPending = false;
    if (lastProbe_ && measured.ssim)
        cache_.store(lastProbe_->first, lastProbe_->second, CachedProbe{0, std::nullopt, measured.ssim, std::nullopt, {}});
    emit ssimMeasured();
}

// Files the probe under the settings it really ran with, which a search may have changed. Asked
// for at 74 and settled at 61, it is stored under 61, with the chosen format and, for a JPEG whose
// subsampling was searched, the chosen subsampling.
void EditorModel::rememberProbe(const Request& request, const JobOutcome& outcome) {
    lastProbe_.reset();
    // Only outputs of the working picture against itself as the input view are outputs of the
    // version (an amount try-out shows a picture that is not the working one).
    // (The outcome's pictures have been moved into the model by now.)
    const bool pictureChanged = outcome.working.has_value() || outcome.inputView.has_value();
    if (pictureChanged && working_ != inputView_)
        return;
    ProbeParams used = request.params;
    used.quality = figures_->quality;
    if (outcome.chosenFormat)
        used.format = *outcome.chosenFormat;
    if (outcome.qualityChoice && used.bestSubsampling && used.format == EncodeFormat::Jpeg)
        used.encoding.subsampling = outcome.qualityChoice->subsampling;
    const ProbeCacheKey key = cacheKeyOf(pictureVersion_, used);
    // Remembers the entry so that an SSIM or score measured later can be added under the same key.
    lastProbe_.emplace(key, used.quality);
    CachedProbe found;
    found.bytes = outputJpeg_ ? qint64(outputJpeg_->size()) : 0;
    found.differenceText = figures_->differenceText;
    // A pending SSIM stays out of the entry; takeMeasuredSsim() stores it when it arrives.
    if (!figures_->ssimPending)
        found.ssim = figures_->ssim;
    found.file = outputJpeg_;
    cache_.store(key, used.quality, found);
    // A score measured for this quality before needs no measuring again.
    if (const CachedProbe* known = cache_.find(key, used.quality); known && known->score && figures_->scorePending) {
        // Clearing the owed flag as well keeps queueOwedWork() from measuring the score again.
        figures_->score = known->score;
        figures_->scorePending = false;
        owedScore_ = false;
    }
}

// Looks at the last request alone: the back of the queue, or the running one when nothing waits.
// An equal probe further ahead does not count, since the request behind it may change the picture.
bool EditorModel::sameProbeComing(const ProbeParams& params) const {
    const std::shared_ptr<Request> last = !queue_.empty() ? queue_.back() : runningRequest_;
    if (!last || last->kind != Kind::ProbeOnly)
        return false;
    if (last == runningRequest_ && runningCancel_ && runningCancel_->cancelled())
        return false; // stopping: its figures will not be shown
    const ProbeParams& asked = last->params;
    return asked.quality == params.quality && asked.format == params.format && asked.encoding == params.encoding &&
           asked.keep == params.keep && asked.differenceMap == params.differenceMap;
}

// Judges by kind, so a NoProbe request that merely writes a file counts too. That errs on the side
// of encoding again instead of using a file made from other pictures.
bool EditorModel::pictureMayChange() const {
    const auto changes = [](Kind kind) { return kind == Kind::EndsWithProbe || kind == Kind::NoProbe; };
    if (running_ && changes(runningKind_))
        return true;
    return std::any_of(queue_.begin(), queue_.end(), [&](const auto& waiting) { return changes(waiting->kind); });
}

void EditorModel::whenIdle(std::function<void()> then) {
    if (!worker_)
        return;
    idleTasks_.push_back(std::move(then));
    // Goes through the queue even when the model is idle, so a new task cannot overtake those
    // already waiting.
    runIdleTasks();
}

void EditorModel::runIdleTasks() {
    // The conditions are tested again before each task, because the one before may have made a
    // request or stopped the model.
    while (!idleTasks_.empty() && !busy() && !delivering_ && worker_) {
        // Taken off the queue before it runs: the task may itself call whenIdle() or stop(), which
        // change idleTasks_.
        std::function<void()> task = std::move(idleTasks_.front());
        idleTasks_.pop_front();
        task();
    }
}

void EditorModel::setBusy() {
    const bool now = busy();
    if (now != lastBusy_) {
        // Stored before the signal, so a slot that makes a request and gets back here compares
        // with the new value.
        lastBusy_ = now;
        emit busyChanged(now);
    }
}

// Each signal merely wakes the loop and the condition decides. delivered() is needed beside
// busyChanged(), since follow-up work does not alter the busy state. Not to be called from a
// request's callback: delivering_ falls only after that returns.
void EditorModel::waitUntilIdle() {
    while (running_ || !queue_.empty() || delivering_) {
        QEventLoop loop;
        connect(this, &EditorModel::busyChanged, &loop, &QEventLoop::quit);
        connect(this, &EditorModel::delivered, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The requests: each names the job it runs and whether it ends in a probe.

void EditorModel::load(const QString& path, ProbeParams params, Done done) {
    // The parameters go in twice: the job works with its captured copy, while the request's copy
    // serves an owed probe and the cache key.
    submit(Kind::EndsWithProbe, params,
           [path, params](const EditorSnapshot& s, const JobTokens& c) { return jobs::load(s, path, params, c); },
           std::move(done));
}

// The image is captured by value; QImage shares its pixels until one side writes, so this copies
// no pixels.
void EditorModel::paste(const QImage& pasted, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [pasted, params](const EditorSnapshot& s, const JobTokens& c) { return jobs::paste(s, pasted, params, c); },
           std::move(done));
}

void EditorModel::probe(ProbeParams params, Done done, std::optional<PixelRect> visible) {
    // A probe with a callback is never merged, as its callback would then be lost.
    if (!done && worker_ && sameProbeComing(params))
        return;
    // A file of this quality found earlier is decoded instead of encoded, when the pictures
    // the probe will start from are those of now.
    SharedBytes kept;
    // A cached file is looked up under the present version, which is wrong for a probe queued
    // behind a request that may bring another picture.
    if (!pictureMayChange())
        if (const CachedProbe* found = cache_.find(cacheKey(params), params.quality))
            kept = found->file;
    if (params.format != EncodeFormat::Jpeg)
        visible.reset(); // the blocks of the other formats depend on each other
    QPointer<EditorModel> self(this);
    submit(Kind::ProbeOnly, params,
           [self, params, kept, visible](const EditorSnapshot& s, const JobTokens& c) {
               // The region is encoded ahead of the whole output. Both results are posted to qApp
               // from the worker in this order, so regionReady() comes before probed() for the
               // same probe.
               if (visible && s.working) {
                   try {
                       JpegRegion shown = encodeJpegRegion(*s.working, *visible, params.quality, params.encoding,
                                                         c.probe.flag());
                       if (!shown.pixels.empty() && !c.probe.cancelled()) {
                           SharedPicture pixels = share(std::move(shown.pixels));
                           QMetaObject::invokeMethod(
                               qApp,
                               [self, quality = params.quality, rect = shown.rect, pixels]() {
                                   // Also tests worker_, so a region still on its way when the
                                   // model is stopped is not shown.
                                   if (self && self->worker_)
                                       emit self->regionReady(quality, rect, pixels);
                               },
                               Qt::QueuedConnection);
                       }
                   } catch (const Cancelled&) {
                       // Returned as superseded, not as an error, so finish() reports no failure
                       // and notes the probe as owed.
                       JobOutcome out;
                       out.probeSuperseded = true;
                       return out;
                   } catch (const std::exception&) {
                       // The whole probe reports what fails.
                   }
               }
               return kept ? jobs::probeKeptFile(s, params, kept, c) : jobs::probe(s, params, c);
           },
           std::move(done));
}

void EditorModel::effect(EffectId id, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [id, params](const EditorSnapshot& s, const JobTokens& c) { return jobs::effect(s, id, params, c); },
           std::move(done));
}

void EditorModel::amountTry(EffectId id, int amount, bool preview, ProbeParams params, Done done) {
    // Without a preview no probe follows, so the request neither cancels a running probe nor
    // replaces waiting ones.
    submit(preview ? Kind::EndsWithProbe : Kind::NoProbe, params,
           [=](const EditorSnapshot& s, const JobTokens& c) { return jobs::amountTry(s, id, amount, preview, params, c); },
           std::move(done));
}

void EditorModel::resize(int width, int height, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [=](const EditorSnapshot& s, const JobTokens& c) { return jobs::resize(s, width, height, params, c); },
           std::move(done));
}

void EditorModel::stamp(jobs::StampRequest request, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [request, params](const EditorSnapshot& s, const JobTokens& c) { return jobs::stamp(s, request, params, c); },
           std::move(done));
}

void EditorModel::undo(ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [params](const EditorSnapshot& s, const JobTokens& c) { return jobs::undo(s, params, c); },
           std::move(done));
}

void EditorModel::showAndProbe(ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [params](const EditorSnapshot& s, const JobTokens& c) { return jobs::showAndProbe(s, params, c); },
           std::move(done));
}

void EditorModel::saveUndoPoint(Done done) {
    // Runs in its turn on the worker, so an effect requested right after it starts once the undo
    // point job has ended.
    submit(Kind::NoProbe, {}, [](const EditorSnapshot& s, const JobTokens&) { return jobs::saveUndoPoint(s); },
           std::move(done));
}

void EditorModel::fitToSize(qint64 maxBytes, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [maxBytes, params](const EditorSnapshot& s, const JobTokens& c) {
               return jobs::fitToSize(s, maxBytes, params, c);
           },
           std::move(done));
}

void EditorModel::reachGoal(EncodeGoal goal, ProbeParams params, Done done) {
    submit(Kind::EndsWithProbe, params,
           [goal, params](const EditorSnapshot& s, const JobTokens& c) { return jobs::reachGoal(s, goal, params, c); },
           std::move(done));
}

void EditorModel::makeDifferenceMap(bool scoreMap, Done done) {
    // As a NoProbe request it leaves a running probe alone and, queued behind it, compares the
    // output that probe delivers.
    submit(Kind::NoProbe, {},
           [scoreMap](const EditorSnapshot& s, const JobTokens& c) { return jobs::differenceMap(s, scoreMap, c); },
           std::move(done));
}

// Takes effect at once, outside the queue, so a map job still running or waiting sets a map again
// when it is delivered.
void EditorModel::dropDifferenceMap() {
    if (!differenceMap_)
        return;
    differenceMap_.reset();
    emit differenceMapChanged();
}

void EditorModel::writeOutput(OutputFormat format, const QString& path, Done done,
                              std::optional<EncodeFormat> expected) {
    QPointer<EditorModel> self(this);
    const auto progress = [self](int percent) {
        // Each report is passed on to the main thread, so slots of writeProgress() may touch
        // widgets.
        QMetaObject::invokeMethod(
            qApp,
            [self, percent] {
                if (self)
                    emit self->writeProgress(percent);
            },
            Qt::QueuedConnection);
    };
    submit(
        Kind::NoProbe, {},
        [format, path, expected, progress](const EditorSnapshot& s, const JobTokens& tokens) {
            // Runs under the change token, so a newer request does not break off a half-written
            // file; stop() is what cancels it.
            return jobs::writeOutput(s, format, path, expected, tokens.change, progress);
        },
        std::move(done));
}

void EditorModel::keepShownPicture(Done done) {
    submit(Kind::NoProbe, {},
           [](const EditorSnapshot& s, const JobTokens&) {
               JobOutcome out;
               // With no input view the outcome stays empty and the model unchanged. Otherwise
               // finish() treats the picture as a new working one: the version rises and the
               // changes count as unsaved.
               if (s.inputView)
                   out.working = s.inputView;
               return out;
           },
           std::move(done));
}

} // namespace vistrel

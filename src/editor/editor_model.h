#pragma once
// The editor model: what the editor works on (source stream, working picture, input view,
// output JPEG and its decoded picture, the undo point, the last probe's figures), apart from
// any widget. Every long piece of work runs on the model's worker thread; the model itself
// lives on the main thread and changes only there, when a job's outcome arrives.
//
// Requests run one after another in the order they were made, each starting from the state
// the one before it left. A newer request that ends in a compression probe supersedes the
// probe of the one running: that probe stops early and its result is dropped, never shown.
// Probe-only requests that have not started yet merge into the newest one. When the queue
// runs dry after a superseded probe whose successor never produced figures (it failed), the
// probe runs once more, so the readouts always belong to the last request.
//
// A probe's figures come without the SSIM when measuring it would have kept the rest waiting
// (ProbeSsim::Later): the SSIM is finished right after, as work of its own that any newer
// request ending in a probe supersedes, and ssimMeasured() tells when it is there. That work
// does not count as busy (the progress panel is for the readouts), but waitUntilIdle waits for it.
//
// A probe may also be asked to show one region of the output first (a JPEG only): that region
// is encoded and decoded on its own, pixel for pixel as the whole output will show it, and
// regionReady() hands it over before the whole probe runs. Each probe's figures (and the files
// of the last few) go into a cache by picture version and encoder settings; a probe that finds
// its file there decodes it instead of encoding again.
#include "core/jpeg_region.h"
#include "editor/editor_jobs.h"
#include "editor/editor_types.h"
#include "editor/probe_cache.h"
#include "editor/serial_worker.h"

#include <QImage>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace vistrel {

class EditorModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const JobOutcome&)>;

    explicit EditorModel(QObject* parent = nullptr);
    ~EditorModel() override;

    // The working copy "temp.bmp" (the undo point) lives here.
    void setWorkingCopyPath(const QString& path) { workingCopyPath_ = path; }
    const QString& workingCopyPath() const { return workingCopyPath_; }

    // State as the last finished request left it.
    bool hasPicture() const { return !source_.empty(); }
    const SourceStream& source() const { return source_; }
    int inputKb() const { return int(source_.size / 1024); }
    const SharedPicture& working() const { return working_; }
    const SharedPicture& inputView() const { return inputView_; }
    // The last probe's JPEG (empty before the first probe).
    const Bytes& outputJpeg() const;
    const SharedBytes& sharedOutputJpeg() const { return outputJpeg_; }
    const SharedPicture& output() const { return output_; }
    const std::optional<ProbeFigures>& figures() const { return figures_; }
    // The difference map of the output, while one is wanted (probes asked for it, or
    // makeDifferenceMap ran); null otherwise or when it could not be made.
    const SharedDifferenceMap& differenceMap() const { return differenceMap_; }
    // The EXIF state of the last single file a load read (also when its kind was refused).
    const exif::ExifState& exif() const { return exif_; }
    // The metadata of the loaded file (null without one, and after a paste).
    const SharedMetadata& metadata() const { return metadata_; }
    // What the last probe's JPEG carries beside its pixels (null without metadata).
    const SharedMetadata& outputMetadata() const { return outputMetadata_; }
    // Counts the changes of the working picture and the input view; outputs of one version
    // and one set of encoder settings are alike.
    std::uint64_t pictureVersion() const { return pictureVersion_; }
    // The readouts found so far (the graph adds its results).
    ProbeCache& probeCache() { return cache_; }
    const ProbeCache& probeCache() const { return cache_; }
    ProbeCacheKey cacheKey(const ProbeParams& params) const { return cacheKeyOf(pictureVersion_, params); }

    // The working picture was changed (effect, resize, stamp, paste, undo) since it was
    // loaded or its output last written.
    bool unsaved() const { return unsaved_; }
    // The output was written: the changes so far are saved.
    void markSaved() { unsaved_ = false; }
    // True while a request runs or waits (the SSIM finished after a probe aside).
    bool busy() const;

    // Requests. `done` runs on the main thread after the outcome was applied to the model
    // (and after inputViewChanged / probed were emitted); superseded probe-only requests never
    // call it.
    void load(const QString& path, ProbeParams params, Done done = {});
    void paste(const QImage& picture, ProbeParams params, Done done = {});
    // `visible`: the region of the output to show first (picture pixels); nothing for none.
    // A probe without `done` whose parameters are those of the last request made, a probe
    // still to deliver, is that probe: nothing more is asked.
    void probe(ProbeParams params, Done done = {}, std::optional<PixelRect> visible = std::nullopt);
    void effect(EffectId id, ProbeParams params, Done done = {});
    void amountTry(EffectId id, int amount, bool preview, ProbeParams params, Done done = {});
    void resize(int width, int height, ProbeParams params, Done done = {});
    void stamp(jobs::StampRequest request, ProbeParams params, Done done = {});
    void undo(ProbeParams params, Done done = {});
    void showAndProbe(ProbeParams params, Done done = {});
    void saveUndoPoint(Done done = {});
    // Fit to size: finds the largest quality whose output is at most maxBytes (params give the
    // rest) and probes at it; the outcome's qualityChoice tells what was found.
    void fitToSize(qint64 maxBytes, ProbeParams params, Done done = {});
    // The quality (and format, subsampling) a searched goal chooses, then its probe.
    void reachGoal(EncodeGoal goal, ProbeParams params, Done done = {});
    // Makes the difference map of the current output (no new encode).
    void makeDifferenceMap(bool scoreMap = false, Done done = {});
    // Forgets the difference map (its view was closed), freeing its memory.
    void dropDifferenceMap();
    // `expected`: the format the probe's file must be in to be written (see jobs::writeOutput).
    void writeOutput(OutputFormat format, const QString& path, Done done = {},
                     std::optional<EncodeFormat> expected = std::nullopt);
    // The picture shown in the input pane becomes the working picture (no pixel work).
    void keepShownPicture(Done done = {});

    // Runs `then` on the main thread as soon as no request runs or waits: at once when the
    // model is idle, otherwise after the last outcome was delivered. Commands that act on the
    // result of all earlier requests (save, copy) wait this way, without a nested event loop.
    // Tasks run in the order given; one that makes a new request leaves the rest waiting for
    // that request too. Dropped by stop().
    void whenIdle(std::function<void()> then);

    // Runs the event loop until no request runs or waits (tests only).
    void waitUntilIdle();
    // Ends all work for good: the running job is told to stop and waited for, waiting requests
    // are dropped, and later requests are ignored. After it returns nothing touches the working
    // copy any more, so the owner may delete it.
    void stop();

signals:
    void busyChanged(bool busy);
    // The input pane shows another picture.
    void inputViewChanged();
    // A probe finished: output JPEG, output picture and figures are new.
    void probed();
    // The region a probe was asked to show first: the output pixels of `rect` at `quality`.
    void regionReady(int quality, vistrel::PixelRect rect, vistrel::SharedPicture pixels);
    // The SSIM left for after the last probe is measured: figures() hold it now.
    void ssimMeasured();
    // The score left for after the last probe is measured: figures() hold it now.
    void scoreMeasured();
    // The difference map was made anew or dropped.
    void differenceMapChanged();
    // A request failed: the message to show (the failing operation's own). Every failure of a
    // request whose outcome is delivered is reported here, once, before its follow-up runs;
    // the follow-ups themselves only look at what the outcome holds.
    void failed(const QString& message);
    // A request's outcome was applied and its follow-up has run.
    void delivered();
    // How much of an export being written is done, 0..100 (PNG, whose compression takes
    // seconds for a large picture); its end is delivered as any request's.
    void writeProgress(int percent);

private:
    // FollowUp: the SSIM of the last probe, finished after its figures were shown.
    enum class Kind { ProbeOnly, EndsWithProbe, NoProbe, FollowUp };
    using Work = std::function<JobOutcome(const EditorSnapshot&, const JobTokens&)>;
    struct Request {
        Kind kind;
        Work work;
        Done done;
        ProbeParams params;
    };

    void submit(Kind kind, ProbeParams params, Work work, Done done);
    void startNext();
    void queueOwedWork();
    void takeMeasuredSsim(const MeasuredSsim& measured);
    void finish(const std::shared_ptr<Request>& request, JobOutcome outcome);
    void setBusy();
    void runIdleTasks();
    // Whether requests running or waiting may change the pictures (so the cache of now may not
    // be theirs).
    bool pictureMayChange() const;
    // Whether the last request made is a probe with these parameters that will deliver.
    bool sameProbeComing(const ProbeParams& params) const;
    void rememberProbe(const Request& request, const JobOutcome& outcome);
    EditorSnapshot snapshot() const;

    QString workingCopyPath_;
    SourceStream source_;
    SharedPicture working_;
    SharedPicture inputView_;
    SharedBytes outputJpeg_;
    SharedPicture output_;
    std::optional<ProbeFigures> figures_;
    SharedDifferenceMap differenceMap_;
    exif::ExifState exif_;
    SharedMetadata metadata_;
    SharedMetadata outputMetadata_;
    bool unsaved_ = false;

    std::deque<std::shared_ptr<Request>> queue_;
    std::deque<std::function<void()>> idleTasks_;
    bool running_ = false;
    std::optional<CancelToken> runningCancel_; // the running request's probe token
    CancelToken stopToken_;                    // every request's change token: set by stop()
    std::shared_ptr<Request> runningRequest_;
    Kind runningKind_ = Kind::NoProbe;
    std::optional<ProbeParams> owedProbe_; // a superseded probe not yet made good
    std::shared_ptr<const SsimProgress> owedSsim_; // the last probe's SSIM, not measured yet
    bool owedScore_ = false;                       // the last probe's score, not measured yet
    bool lastBusy_ = false;
    bool delivering_ = false; // a request's follow-up runs (it may show a modal box)
    std::uint64_t pictureVersion_ = 0;
    ProbeCache cache_;
    std::optional<std::pair<ProbeCacheKey, int>> lastProbe_; // the cache entry of the figures shown
    std::unique_ptr<SerialWorker> worker_;
};

} // namespace vistrel

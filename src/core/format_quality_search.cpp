#include "core/format_quality_search.h"

#include "core/jpeg_codec.h"
#include "core/ssim.h"

#include <utility>

namespace vistrel {

namespace {

// Stand-ins for "below every quality" and "above every quality", so that "none meets the goal"
// is an answer like any other.
constexpr int kBelow = 0;
constexpr int kAbove = 101;

void checkCancel(const std::atomic<bool>* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Cancelled();
}

} // namespace

FormatChoice largestFormatQualityWithin(const Picture& working, const EncodeRequest& request, std::int64_t maxBytes,
                                        const std::atomic<bool>* cancel) {
    // Invariant: quality `fits` fits (or is kBelow), `tooLarge` does not (or is kAbove).
    int fits = kBelow, tooLarge = kAbove;
    FormatChoice result;
    Bytes file, lastTooLarge;
    std::int64_t fitsBytes = 0, tooLargeBytes = 0;
    while (tooLarge - fits > 1) {
        checkCancel(cancel);
        EncodeRequest trial = request;
        trial.quality = (fits + tooLarge) / 2;
        encodePicture(working, trial, file, cancel);
        ++result.choice.encodes;
        if (std::int64_t(file.size()) <= maxBytes) {
            fits = trial.quality;
            fitsBytes = std::int64_t(file.size());
            std::swap(result.file, file);
        } else {
            tooLarge = trial.quality;
            tooLargeBytes = std::int64_t(file.size());
            std::swap(lastTooLarge, file);
        }
    }
    result.choice.reached = fits != kBelow;
    if (result.choice.reached) {
        result.choice.quality = fits;
        result.choice.bytes = fitsBytes;
    } else {
        // Quality 1 was the last encode, and too large.
        result.choice.quality = 1;
        result.choice.bytes = tooLargeBytes;
        result.file = std::move(lastTooLarge);
    }
    return result;
}

FormatChoice smallestFormatQualityReaching(const Picture& working, const EncodeRequest& request,
                                           const LookTarget& target, const std::atomic<bool>* cancel,
                                           int ssimThreads) {
    // Invariant: quality `reaches` reaches the figure (or is kAbove), `falls` does not (or is kBelow).
    int falls = kBelow, reaches = kAbove;
    FormatChoice best, lastShort;
    int encodes = 0;
    while (reaches - falls > 1) {
        checkCancel(cancel);
        FormatChoice trial;
        EncodeRequest settings = request;
        settings.quality = (falls + reaches) / 2;
        encodePicture(working, settings, trial.file, cancel);
        ++encodes;
        trial.decoded = decodeEncoded(settings.format, trial.file, cancel);
        trial.choice.quality = settings.quality;
        trial.choice.bytes = std::int64_t(trial.file.size());
        const double look = measureLook(target.measure, working, trial.decoded, ssimThreads, cancel);
        setLook(trial.choice, target.measure, look);
        if (look >= target.minimum) {
            reaches = settings.quality;
            best = std::move(trial);
        } else {
            falls = settings.quality;
            lastShort = std::move(trial);
        }
    }
    // Without a quality that reaches the figure, quality 100 was the last encode.
    FormatChoice result = reaches == kAbove ? std::move(lastShort) : std::move(best);
    result.choice.reached = reaches != kAbove;
    result.choice.encodes = encodes;
    return result;
}

} // namespace vistrel

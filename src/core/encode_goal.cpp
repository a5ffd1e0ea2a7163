/*
 * Turns a goal into one encoded file, either directly at a fixed quality or by handing the work to
 * a quality search and packing its answer into a GoalEncode. encodeForGoal picks the route:
 * fixedEncode, searchOne for a single format, or bestOfEveryFormat, which runs searchOne per
 * output format and ranks the results with better. Whether look() holds a value separates look
 * goals from size goals throughout. The cancel flag is passed down to every encode, search and
 * decode.
 */
#include "core/encode_goal.h"

#include "core/format_quality_search.h"
#include "core/format_registry.h"
#include "core/ssim.h"

#include <algorithm>
#include <utility>

namespace vistrel {

EncodeGoal EncodeGoal::largestWithin(std::int64_t maxBytes) {
    EncodeGoal goal;
    goal.goal = Goal::MaxBytes;
    goal.maxBytes = maxBytes;
    return goal;
}

EncodeGoal EncodeGoal::smallestReaching(double minSsim) {
    EncodeGoal goal;
    goal.goal = Goal::MinSsim;
    goal.minSsim = minSsim;
    return goal;
}

EncodeGoal EncodeGoal::smallestReachingScore(double minScore) {
    EncodeGoal goal;
    goal.goal = Goal::MinScore;
    goal.minScore = minScore;
    return goal;
}

// The searches read an empty result as a size goal, so Goal::Fixed must not reach them;
// encodeForGoal filters it out with searched().
std::optional<LookTarget> EncodeGoal::look() const {
    switch (goal) {
    case Goal::MinSsim:
        return LookTarget{LookMeasure::Ssim, minSsim};
    case Goal::MinScore:
        return LookTarget{LookMeasure::Score, minScore};
    case Goal::Fixed:
    case Goal::MaxBytes:
        break;
    }
    return std::nullopt;
}

namespace {

// Keeps the figure a look search measured of its answer where the result says it.
void keepLook(GoalEncode& out, const LookTarget& look) {
    (look.measure == LookMeasure::Ssim ? out.ssim : out.score) = lookOf(out.choice, look.measure);
}

EncodeRequest requestFor(const GoalRequest& request, EncodeFormat format, int quality) {
    return EncodeRequest{format, quality, request.jpeg.progressive, request.metadata, request.effort};
}

GoalEncode fixedEncode(const Picture& picture, const GoalRequest& request, EncodeFormat format,
                       const std::atomic<bool>* cancel) {
    GoalEncode out;
    out.format = format;
    out.choice.quality = std::max(request.goal.quality, 1);
    out.choice.reached = true;
    out.choice.subsampling = request.jpeg.subsampling;
    if (format == EncodeFormat::Jpeg)
        encodeJpeg(picture, JpegEncodeSettings{out.choice.quality, request.jpeg, request.metadata}, out.file, cancel);
    else
        encodePicture(picture, requestFor(request, format, out.choice.quality), out.file, cancel);
    return out;
}

// A JPEG search: the files are searched without metadata, whose segments come on top of every
// quality alike, so a size goal leaves room for them and the winner gets them afterwards.
GoalEncode searchJpeg(const Picture& picture, const GoalRequest& request, const std::atomic<bool>* cancel) {
    const EncodeGoal& goal = request.goal;
    const std::int64_t extra = request.metadata ? jpegMetadataBytes(*request.metadata) : 0;
    GoalEncode out;
    ChosenEncode kept;
    if (const std::optional<LookTarget> look = goal.look()) {
        out.choice = goal.bestSubsampling ? smallestQualityReachingAnySubsampling(picture, *look, request.jpeg, cancel,
                                                                                  request.threads, &kept)
                                          : smallestQualityReaching(picture, *look, request.jpeg, cancel,
                                                                    request.threads, &kept);
        keepLook(out, *look);
    } else {
        // With maxBytes 50000 and 3000 bytes of metadata, the search may use 47000. Metadata
        // larger than the whole budget gives 0 instead of a negative limit.
        const std::int64_t limit = std::max<std::int64_t>(goal.maxBytes - extra, 0);
        out.choice = goal.bestSubsampling
                         ? largestQualityWithinAnySubsampling(picture, limit, request.jpeg, cancel, request.threads, &kept)
                         : largestQualityWithin(picture, limit, request.jpeg, cancel, &kept);
        if (goal.bestSubsampling)
            out.ssim = out.choice.ssim; // measured to compare the subsamplings
    }
    JpegEncoding written = request.jpeg;
    // The search's subsampling replaces the requested one, so that the final file is written the
    // way the winning quality was tried.
    written.subsampling = out.choice.subsampling;
    // The pieces of kept that the result needs are taken first, because outputOf receives the
    // whole of it by move.
    out.decoded = std::move(kept.decoded);
    // A probe decodes the sequential file rather than the progressive one (same pixels, less work).
    if (request.keepDecoded && written.progressive && out.decoded.empty())
        out.sequential = kept.baseline;
    out.file = outputOf(std::move(kept), written, cancel);
    if (request.metadata && !request.metadata->empty())
        insertJpegMetadata(out.file, *request.metadata);
    return out;
}

// A WebP or AVIF search: its files carry the metadata, so a size goal counts it as it is.
GoalEncode searchFormat(const Picture& picture, const GoalRequest& request, EncodeFormat format,
                        const std::atomic<bool>* cancel) {
    const EncodeRequest settings = requestFor(request, format, request.goal.quality);
    FormatChoice found;
    GoalEncode out;
    if (const std::optional<LookTarget> look = request.goal.look()) {
        found = smallestFormatQualityReaching(picture, settings, *look, cancel, request.threads);
        // keepLook reads out.choice, so it has to be filled before that call; the assignment after
        // the branches serves the size goal.
        out.choice = found.choice;
        keepLook(out, *look);
    } else {
        found = largestFormatQualityWithin(picture, settings, request.goal.maxBytes, cancel);
    }
    out.choice = found.choice;
    out.file = std::move(found.file);
    out.decoded = std::move(found.decoded);
    return out;
}

GoalEncode searchOne(const Picture& picture, const GoalRequest& request, EncodeFormat format,
                     const std::atomic<bool>* cancel) {
    GoalEncode out = format == EncodeFormat::Jpeg ? searchJpeg(picture, request, cancel)
                                                  : searchFormat(picture, request, format, cancel);
    // Neither search sets the format, and encodeForGoal needs it to decode the right kind of file.
    out.format = format;
    return out;
}

// Whether a candidate beats the best so far (see GoalRequest::bestFormat).
bool better(const GoalEncode& candidate, double candidateLook, const GoalEncode& best, double bestLook,
            bool sizeGoal) {
    const bool met = candidate.choice.reached, bestMet = best.choice.reached;
    if (met != bestMet)
        return met;
    // True in two cases: a size goal both files meet and a look goal both miss; there the closer
    // look wins. In the other two the smaller file wins. Both comparisons are strict, so a tie
    // keeps the earlier format. With two files that fit a size, at SSIM 0.97 and 0.95, the first
    // wins even if it is larger.
    if (sizeGoal == met)
        return candidateLook > bestLook;
    return candidate.file.size() < best.file.size();
}

GoalEncode bestOfEveryFormat(const Picture& picture, const GoalRequest& request, const std::atomic<bool>* cancel) {
    const std::optional<LookTarget> look = request.goal.look();
    const bool sizeGoal = !look;
    std::optional<GoalEncode> best;
    double bestLook = 0;
    int encodes = 0;
    for (const OutputFormatInfo& format : outputFormats()) {
        GoalEncode candidate = searchOne(picture, request, format.format, cancel);
        encodes += candidate.choice.encodes;
        // Within a size the look decides: each file that fits is measured.
        double figure = 0;
        if (sizeGoal) {
            // A JPEG search over the subsamplings has already measured its SSIM, so that figure is
            // used again without another decode.
            if (!candidate.ssim) {
                if (candidate.decoded.empty())
                    candidate.decoded = decodeEncoded(format.format, candidate.file, cancel);
                candidate.ssim = structuralSimilarity(picture, candidate.decoded, request.threads, cancel);
            }
            figure = *candidate.ssim;
        } else {
            figure = lookOf(candidate.choice, look->measure);
        }
        // The first candidate is taken even when it misses the goal, so best is filled as soon as
        // the table has one format.
        if (!best || better(candidate, figure, *best, bestLook, sizeGoal)) {
            best = std::move(candidate);
            bestLook = figure;
        }
    }
    // The count covers the losing formats too: searches of 7, 6 and 8 encodes report 21.
    best->choice.encodes = encodes;
    return std::move(*best);
}

} // namespace

GoalEncode encodeForGoal(const Picture& picture, const GoalRequest& request, const std::atomic<bool>* cancel) {
    throwIfCancelled(cancel);
    GoalEncode out;
    if (!request.goal.searched())
        out = fixedEncode(picture, request, request.format, cancel);
    else if (request.bestFormat)
        out = bestOfEveryFormat(picture, request, cancel);
    else
        out = searchOne(picture, request, request.format, cancel);
    // Taken from the finished file, since a JPEG search works on files without metadata and its
    // own figure would leave those bytes out.
    out.choice.bytes = std::int64_t(out.file.size());
    // A sequential JPEG already serves a caller who wants the pixels, so decoding is skipped when
    // there is one.
    if (request.keepDecoded && out.decoded.empty() && out.sequential.empty())
        out.decoded = decodeEncoded(out.format, out.file, cancel);
    return out;
}

} // namespace vistrel

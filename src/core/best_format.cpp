/*
 * Runs a quality search for each output format and keeps the result that serves the goal best.
 * Both public functions go through bestOf(), handing it the search for their goal as a lambda, and
 * better() decides between two results. The sizeGoal flag must match that search, since it also
 * decides where the SSIM comes from.
 */
#include "core/best_format.h"
#include "core/format_registry.h"

#include "core/ssim.h"

#include <utility>

namespace vistrel {

namespace {


// Whether a candidate beats the best so far. Meeting the goal comes first; then, for a size, the
// higher SSIM (or, when neither fits, the smaller file); for an SSIM, the smaller file (or, when
// neither reaches it, the higher SSIM).
bool better(const BestFormat& candidate, const BestFormat& best, bool sizeGoal) {
    const bool met = candidate.found.choice.reached, bestMet = best.found.choice.reached;
    if (met != bestMet)
        return met;
    const std::size_t size = candidate.found.file.size(), bestSize = best.found.file.size();
    // Equal when both fit a size or both miss an SSIM, the two cases the SSIM decides. With a size
    // goal of 100 bytes, a 90-byte file at 0.95 beats an 80-byte one at 0.93; with an SSIM goal of
    // 0.9 the 80-byte file wins.
    if (sizeGoal == met)
        return candidate.ssim > best.ssim;
    return size < bestSize;
}

template <typename Search>
BestFormat bestOf(const Picture& working, const EncodeRequest& request, bool sizeGoal,
                  const std::atomic<bool>* cancel, int ssimThreads, Search search) {
    BestFormat best;
    bool any = false;
    for (const OutputFormatInfo& info : outputFormats()) {
        const EncodeFormat format = info.format;
        EncodeRequest settings = request;
        settings.format = format;
        BestFormat candidate;
        candidate.format = format;
        candidate.found = search(settings);
        // A search may return no decoded picture; it is made here because the SSIM below and the
        // caller both use it.
        if (candidate.found.decoded.empty())
            candidate.found.decoded = decodeEncoded(format, candidate.found.file, cancel);
        candidate.ssim = sizeGoal ? structuralSimilarity(working, candidate.found.decoded, ssimThreads, cancel)
                                  : candidate.found.choice.ssim;
        // The first result is taken without comparison, as best holds no search result yet.
        if (!any || better(candidate, best, sizeGoal))
            best = std::move(candidate);
        any = true;
    }
    return best;
}

} // namespace

BestFormat bestFormatWithin(const Picture& working, const EncodeRequest& request, std::int64_t maxBytes,
                            const std::atomic<bool>* cancel, int ssimThreads) {
    return bestOf(working, request, true, cancel, ssimThreads, [&](const EncodeRequest& settings) {
        return largestFormatQualityWithin(working, settings, maxBytes, cancel);
    });
}

BestFormat bestFormatReaching(const Picture& working, const EncodeRequest& request, double minSsim,
                              const std::atomic<bool>* cancel, int ssimThreads) {
    return bestOf(working, request, false, cancel, ssimThreads, [&](const EncodeRequest& settings) {
        return smallestFormatQualityReaching(working, settings, minSsim, cancel, ssimThreads);
    });
}

} // namespace vistrel

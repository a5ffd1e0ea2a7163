#include "quality_search.h"

#include "core/jpeg_codec.h"
#include "core/ssim.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vistrel {

namespace {

// The search's bounds: qualities 1..100, with 0 and 101 standing for "below every quality"
// and "above every quality" so that "none meets the goal" is an answer like any other.
constexpr int kBelow = 0;
constexpr int kAbove = 101;

// What one encode of the search found.
struct Trial {
    std::int64_t bytes = 0;
    double look = 0; // the look goal's figure
};

// Moves the files of the latest encode into `kept`, leaving its old buffers for the next.
void keep(ChosenEncode& kept, Bytes& baseline, Bytes& rewritten, bool progressive) {
    std::swap(kept.baseline, baseline);
    if (progressive)
        std::swap(kept.output, rewritten);
    else
        kept.output.clear();
    kept.decoded = Picture();
}

// Encodes a binary search needs at most to narrow the open bracket (fits, tooLarge) down to
// neighbours: ceil(log2(width)).
int encodesToNarrow(int width) {
    int encodes = 0;
    while ((1 << encodes) < width)
        ++encodes;
    return encodes;
}

// The next quality the size search encodes, strictly between `fits` and `tooLarge`. Sizes grow
// smoothly and about exponentially with the quality, so the log of the size is interpolated
// between the two ends (or extrapolated from the last two encodes while one end is a stand-in),
// which lands next to the answer in two or three encodes where halving takes seven. The guess
// is kept where a plain binary search could still finish within its own worst case of
// `budget` encodes, so the search never takes more encodes than halving would.
int nextSizeTrial(int fits, int tooLarge, const Trial* trials, const int lastTwo[2], std::int64_t maxBytes,
                  int encodes, int budget) {
    const int middle = (fits + tooLarge) / 2;
    // Two measured points to draw the line through: the bracket's ends when both were
    // encoded, the last two encodes otherwise.
    int a = fits, b = tooLarge;
    if (a == kBelow || b == kAbove) {
        a = lastTwo[0];
        b = lastTwo[1];
    }
    if (a == b || a < 1 || b < 1 || maxBytes <= 0)
        return middle;
    const double sizeA = double(trials[a].bytes), sizeB = double(trials[b].bytes);
    if (sizeA <= 0 || sizeB <= 0)
        return middle;
    const double slope = (std::log(sizeB) - std::log(sizeA)) / double(b - a);
    if (!(slope > 0))
        return middle;
    const double at = double(a) + (std::log(double(maxBytes)) - std::log(sizeA)) / slope;
    if (!std::isfinite(at))
        return middle;
    // The largest quality the line puts within the size, kept within the bracket and near enough
    // to its middle that halving afterwards stays within the budget.
    const int guess = int(std::floor(std::clamp(at, double(kBelow), double(kAbove))));
    const int reach = 1 << std::max(budget - encodes - 1, 0);
    const int lowest = std::max(fits + 1, tooLarge - reach);
    const int highest = std::min(tooLarge - 1, fits + reach);
    if (lowest > highest)
        return middle;
    return std::clamp(guess, lowest, highest);
}

} // namespace

Bytes outputOf(ChosenEncode&& encoded, const JpegEncoding& encoding, const std::atomic<bool>* cancel) {
    if (!encoding.progressive)
        return std::move(encoded.baseline);
    if (encoded.output.empty())
        transcodeToProgressive(encoded.baseline, encoded.output, cancel);
    return std::move(encoded.output);
}

QualityChoice largestQualityWithin(const Picture& working, std::int64_t maxBytes, const JpegEncoding& encoding,
                                   const std::atomic<bool>* cancel, ChosenEncode* kept) {
    const bool progressive = encoding.progressive;
    const JpegEncoding sequential = sequentialFor(encoding);
    // Invariant: quality `fits` fits (or is kBelow), quality `tooLarge` does not (or is kAbove).
    int fits = kBelow, tooLarge = kAbove;
    Trial trials[kAbove + 1];
    QualityChoice choice;
    // Reused by every encode of the search, so that later encodes write into memory already had.
    Bytes baseline, rewritten;
    CoefficientBuffer coefficients;
    const int budget = encodesToNarrow(kAbove - kBelow);
    int lastTwo[2] = {kBelow, kBelow}; // the qualities of the last two encodes, older first
    while (tooLarge - fits > 1) {
        throwIfCancelled(cancel);
        const int quality = nextSizeTrial(fits, tooLarge, trials, lastTwo, maxBytes, choice.encodes, budget);
        encodeJpeg(working, JpegEncodeSettings{quality, sequential}, baseline, cancel);
        std::int64_t size = std::int64_t(baseline.size());
        if (progressive) {
            transcodeToProgressive(baseline, rewritten, cancel, &coefficients);
            size = std::int64_t(rewritten.size());
        }
        ++choice.encodes;
        trials[quality].bytes = size;
        lastTwo[0] = lastTwo[1];
        lastTwo[1] = quality;
        if (size <= maxBytes) {
            fits = quality;
            // The best so far is kept; the next encode writes into the buffers it leaves.
            if (kept)
                keep(*kept, baseline, rewritten, progressive);
        } else {
            tooLarge = quality;
        }
    }
    // Each end the search settles on was encoded, except the stand-ins; when nothing fits,
    // quality 1 was encoded and found too large, by the last encode.
    choice.reached = fits != kBelow;
    if (kept && !choice.reached)
        keep(*kept, baseline, rewritten, progressive);
    choice.quality = choice.reached ? fits : 1;
    choice.bytes = trials[choice.quality].bytes;
    choice.subsampling = encoding.subsampling;
    return choice;
}

QualityChoice smallestQualityReaching(const Picture& working, const LookTarget& target, const JpegEncoding& encoding,
                                      const std::atomic<bool>* cancel, int ssimThreads, ChosenEncode* kept) {
    const JpegEncoding sequential = sequentialFor(encoding);
    // Invariant: quality `reaches` reaches the figure (or is kAbove), `fallsShort` does not (or
    // is kBelow).
    int fallsShort = kBelow, reaches = kAbove;
    Trial trials[kAbove + 1];
    bool tried[kAbove + 1] = {};
    QualityChoice choice;
    Bytes jpeg;
    Picture decoded;
    const auto trial = [&](int quality) {
        throwIfCancelled(cancel);
        encodeJpeg(working, JpegEncodeSettings{quality, sequential}, jpeg, cancel);
        decodeJpeg(jpeg, decoded, cancel);
        const double look = measureLook(target.measure, working, decoded, ssimThreads, cancel);
        ++choice.encodes;
        trials[quality] = {std::int64_t(jpeg.size()), look};
        tried[quality] = true;
        return look >= target.minimum;
    };
    // Every quality that reaches the figure becomes the answer (the bisection only goes lower,
    // the scan below stops at the first), so it is kept as it is found.
    const auto keepLast = [&] {
        if (kept) {
            std::swap(kept->baseline, jpeg);
            std::swap(kept->decoded, decoded);
            kept->output.clear();
        }
    };
    while (reaches - fallsShort > 1) {
        const int quality = (fallsShort + reaches) / 2;
        if (trial(quality)) {
            reaches = quality;
            keepLast();
        } else {
            fallsShort = quality;
        }
    }
    // When no quality reaches the figure, quality 100 was encoded and fell short, last.
    choice.reached = reaches != kAbove;
    choice.quality = choice.reached ? reaches : 100;
    if (!choice.reached)
        keepLast();
    if (choice.reached) {
        // A peak below the answer, behind qualities that fall short, is found by trying each
        // quality of the neighbourhood; the lowest that reaches the figure wins.
        for (int quality = std::max(1, reaches - kSsimLocalScan); quality < reaches; ++quality) {
            // Every quality tried below the answer fell short, or it would be the answer.
            if (!tried[quality] && trial(quality)) {
                choice.quality = quality;
                keepLast();
                break;
            }
        }
    }
    choice.bytes = trials[choice.quality].bytes;
    setLook(choice, target.measure, trials[choice.quality].look);
    choice.subsampling = encoding.subsampling;
    return choice;
}

namespace {

// One subsampling's answer in a search over all three: its choice and its files.
struct Candidate {
    QualityChoice choice;
    ChosenEncode files;
    std::int64_t outputBytes = 0; // the size of the file the encoding writes
};

// The output file's size for the candidate: the progressive rewrite is made (and kept) when the
// output is progressive and the search made none.
std::int64_t outputBytes(ChosenEncode& files, const JpegEncoding& encoding, const std::atomic<bool>* cancel) {
    if (!encoding.progressive)
        return std::int64_t(files.baseline.size());
    if (files.output.empty())
        transcodeToProgressive(files.baseline, files.output, cancel);
    return std::int64_t(files.output.size());
}

// The candidates' searches, then the winner as `better` orders them.
template <typename Search, typename Better>
QualityChoice searchEverySubsampling(const Picture& working, const JpegEncoding& encoding,
                                     const std::atomic<bool>* cancel, ChosenEncode* kept, Search search,
                                     Better better) {
    std::optional<Candidate> best;
    int encodes = 0;
    for (const ChromaSubsampling subsampling : kChromaSubsamplings) {
        JpegEncoding tried = encoding;
        tried.subsampling = subsampling;
        Candidate candidate;
        candidate.choice = search(tried, candidate.files);
        encodes += candidate.choice.encodes;
        candidate.outputBytes = outputBytes(candidate.files, tried, cancel);
        if (!best || better(candidate, *best))
            best = std::move(candidate);
    }
    best->choice.encodes = encodes;
    if (kept)
        *kept = std::move(best->files);
    return best->choice;
}

} // namespace

QualityChoice largestQualityWithinAnySubsampling(const Picture& working, std::int64_t maxBytes,
                                                 const JpegEncoding& encoding, const std::atomic<bool>* cancel,
                                                 int ssimThreads, ChosenEncode* kept) {
    return searchEverySubsampling(
        working, encoding, cancel, kept,
        [&](const JpegEncoding& tried, ChosenEncode& files) {
            QualityChoice choice = largestQualityWithin(working, maxBytes, tried, cancel, &files);
            // The look of each file that fits decides; the decoded picture goes to the probe.
            decodeJpeg(files.baseline, files.decoded, cancel);
            choice.ssim = structuralSimilarity(working, files.decoded, ssimThreads, cancel);
            return choice;
        },
        [](const Candidate& a, const Candidate& b) {
            if (a.choice.reached != b.choice.reached)
                return a.choice.reached;
            return a.choice.reached ? a.choice.ssim > b.choice.ssim : a.outputBytes < b.outputBytes;
        });
}

QualityChoice smallestQualityReachingAnySubsampling(const Picture& working, const LookTarget& target,
                                                    const JpegEncoding& encoding, const std::atomic<bool>* cancel,
                                                    int ssimThreads, ChosenEncode* kept) {
    return searchEverySubsampling(
        working, encoding, cancel, kept,
        [&](const JpegEncoding& tried, ChosenEncode& files) {
            return smallestQualityReaching(working, target, tried, cancel, ssimThreads, &files);
        },
        [&target](const Candidate& a, const Candidate& b) {
            if (a.choice.reached != b.choice.reached)
                return a.choice.reached;
            return a.choice.reached ? a.outputBytes < b.outputBytes
                                    : lookOf(a.choice, target.measure) > lookOf(b.choice, target.measure);
        });
}

} // namespace vistrel

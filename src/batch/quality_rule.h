#pragma once
// How a batch picks each file's JPEG quality: one fixed quality for every file, or a goal
// the quality is searched for on each file's final picture (the largest quality whose file
// fits a size, the smallest whose SSIM against the picture reaches a figure).
#include "core/picture.h"
#include "core/quality_search.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace vistrel::batch {

struct QualityRule {
    enum class Goal {
        Fixed,    // `quality` for every file
        MaxBytes, // the largest quality whose output is at most `maxBytes`
        MinSsim,  // the smallest quality whose output reaches an SSIM of `minSsim`
    };

    // A fixed quality (0..100; 0 encodes as 1). Not explicit: a bare quality, as the batch
    // window sets it, is a fixed rule.
    QualityRule(int fixedQuality = 76) : quality(fixedQuality) {}
    static QualityRule largestWithin(std::int64_t maxBytes);
    static QualityRule smallestReaching(double minSsim);

    Goal goal = Goal::Fixed;
    int quality = 76;
    std::int64_t maxBytes = 0;
    double minSsim = 0;
    // A goal is searched with each chroma subsampling, and the best file kept (see
    // largestQualityWithinAnySubsampling); a fixed quality keeps the encoding's subsampling.
    bool bestSubsampling = false;
};

// The quality a picture is encoded at under the rule, as a file written with `encoding`. A fixed rule needs no encode: {quality (0 raised to 1), reached}. A goal runs the
// quality search; when no quality meets it the choice is the nearest end, not reached. The
// file is written with the choice's subsampling (the encoding's own unless the rule searched
// every subsampling).
// An SSIM goal measures on up to ssimThreads threads (0: one per processor). Throws what
// the search throws (Error, Cancelled). With `kept`, a search leaves the files of the chosen
// quality there (see ChosenEncode); a fixed rule leaves it alone.
QualityChoice chooseQuality(const Picture& picture, const QualityRule& rule, const JpegEncoding& encoding,
                            const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0,
                            ChosenEncode* kept = nullptr);

// The one-line notice for a goal the chosen quality did not meet: "quality 1 is still larger
// than 200 KB", "quality 100 does not reach SSIM 0.9990". Sizes of whole kilobytes are given
// in KB, others in bytes; the SSIM has four decimals and a '.' whatever the locale.
QString missedGoalNotice(const QualityRule& rule, int quality);

} // namespace vistrel::batch

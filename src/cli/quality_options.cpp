/*
 * Declares the options that fix or search for a quality and turns the parsed text into one
 * EncodeGoal. declare() keeps pointers to the parser's options, and rule() asks them whether each
 * was given, so declare() and the parse come first and the parser must still exist when rule()
 * runs. The values are kept as text and checked in rule(), which reports bad ones as UsageError.
 */
#include "quality_options.h"

#include "command.h"

#include <QString>

#include <cmath>

namespace vistrel::cli {

void QualityOptions::declare(CLI::App& app, const std::string& qualityHelp) {
    CLI::Option* quality = app.add_option("--quality", quality_, qualityHelp)->type_name("Q");
    CLI::Option* maxSize =
        app.add_option("--max-size", maxSize_,
                       "choose the largest quality whose JPEG is at most KB kilobytes (1 KB = 1024 bytes)")
            ->type_name("KB");
    CLI::Option* minSsim =
        app.add_option("--min-ssim", minSsim_,
                       "choose the smallest quality whose JPEG has an SSIM of at least S (0 to 1) against "
                       "the picture")
            ->type_name("S");
    CLI::Option* minScore =
        app.add_option("--min-score", minScore_,
                       "choose the smallest quality whose file has a SSIMULACRA 2 score of at least S (up to 100; "
                       "90 visually lossless, 80 very high, 70 high, 50 medium) against the picture")
            ->type_name("S");
    bestSubsamplingOption_ = app.add_flag("--best-subsampling", bestSubsampling_,
                                          "with a goal: search every chroma subsampling and keep the best file "
                                          "(within a size the closest to the picture, for an SSIM or score the "
                                          "smallest)");
    // At most one way of giving the quality.
    CLI::Option* const goals[] = {quality, maxSize, minSsim, minScore};
    // Starting b after a visits each pair once, six for four options. One call is enough for a
    // pair, as CLI11 records an exclusion on both sides.
    for (std::size_t a = 0; a < std::size(goals); ++a)
        for (std::size_t b = a + 1; b < std::size(goals); ++b)
            goals[a]->excludes(goals[b]);
    qualityOption_ = quality;
    maxSizeOption_ = maxSize;
    minSsimOption_ = minSsim;
    minScoreOption_ = minScore;
}

EncodeGoal QualityOptions::rule(int defaultQuality, const char* rangeMessage) const {
    // --quality is not a goal, so --quality 80 --best-subsampling is refused as well.
    if (bestSubsampling_ && maxSizeOption_->count() == 0 && minSsimOption_->count() == 0 &&
        minScoreOption_->count() == 0)
        throw UsageError("--best-subsampling needs a goal: --max-size, --min-ssim or --min-score");
    // Asking count() instead of testing for empty text means an empty value still counts as given
    // and is rejected by the number check.
    if (maxSizeOption_->count() > 0) {
        const int kilobytes = parseInt(maxSize_, "max-size");
        if (kilobytes < 1)
            throw UsageError("max-size must be a positive number of kilobytes, not \"" + maxSize_ + "\"");
        // Widened before multiplying: 3000000 KB is 3072000000 bytes, more than a 32-bit int
        // holds.
        EncodeGoal rule = EncodeGoal::largestWithin(std::int64_t(kilobytes) * 1024);
        rule.bestSubsampling = bestSubsampling_;
        return rule;
    }
    if (minSsimOption_->count() > 0) {
        // QString::toDouble reads the C locale's spelling whatever the user's locale is, so
        // scripts write "0.95" everywhere.
        bool ok = false;
        const double ssim = QString::fromStdString(minSsim_).toDouble(&ok);
        if (!ok || !(ssim >= 0.0 && ssim <= 1.0))
            throw UsageError("min-ssim must be a number from 0 to 1, not \"" + minSsim_ + "\"");
        EncodeGoal rule = EncodeGoal::smallestReaching(ssim);
        rule.bestSubsampling = bestSubsampling_;
        return rule;
    }
    if (minScoreOption_->count() > 0) {
        bool ok = false;
        const double score = QString::fromStdString(minScore_).toDouble(&ok);
        // There is no lower bound, so a negative score such as -5 passes; isfinite is what stops
        // "-inf", which is below 100.
        if (!ok || !(score <= 100.0) || !std::isfinite(score))
            throw UsageError("min-score must be a number up to 100, not \"" + minScore_ + "\"");
        EncodeGoal rule = EncodeGoal::smallestReachingScore(score);
        rule.bestSubsampling = bestSubsampling_;
        return rule;
    }
    // The default is taken as the caller passes it; only a typed quality is checked against
    // 0..100.
    int quality = defaultQuality;
    if (qualityOption_->count() > 0) {
        quality = parseInt(quality_, "quality");
        if (quality < 0 || quality > 100)
            throw UsageError(rangeMessage);
    }
    return EncodeGoal(quality);
}

} // namespace vistrel::cli

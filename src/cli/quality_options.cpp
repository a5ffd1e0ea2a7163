#include "quality_options.h"

#include "command.h"

#include <QString>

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
    bestSubsamplingOption_ = app.add_flag("--best-subsampling", bestSubsampling_,
                                          "with --max-size or --min-ssim: search every chroma subsampling and keep "
                                          "the best file (within a size the closest to the picture, for an SSIM "
                                          "the smallest)");
    quality->excludes(maxSize);
    quality->excludes(minSsim);
    maxSize->excludes(minSsim);
    qualityOption_ = quality;
    maxSizeOption_ = maxSize;
    minSsimOption_ = minSsim;
}

EncodeGoal QualityOptions::rule(int defaultQuality, const char* rangeMessage) const {
    if (bestSubsampling_ && maxSizeOption_->count() == 0 && minSsimOption_->count() == 0)
        throw UsageError("--best-subsampling needs a goal: --max-size or --min-ssim");
    if (maxSizeOption_->count() > 0) {
        const int kilobytes = parseInt(maxSize_, "max-size");
        if (kilobytes < 1)
            throw UsageError("max-size must be a positive number of kilobytes, not \"" + maxSize_ + "\"");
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
    int quality = defaultQuality;
    if (qualityOption_->count() > 0) {
        quality = parseInt(quality_, "quality");
        if (quality < 0 || quality > 100)
            throw UsageError(rangeMessage);
    }
    return EncodeGoal(quality);
}

} // namespace vistrel::cli

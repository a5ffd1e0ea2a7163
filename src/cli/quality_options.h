#pragma once
// The ways a subcommand's quality is given, shared by probe and batch: a fixed --quality Q, or
// a goal the quality is searched for, --max-size KB (the largest quality whose output fits in
// KB * 1024 bytes), --min-ssim S (the smallest whose SSIM reaches S) or --min-score S (the
// smallest whose SSIMULACRA 2 score reaches S). At most one of them; none means the subcommand's default quality. With a goal, --best-subsampling
// searches it with each chroma subsampling and keeps the best file.
#include "core/encode_goal.h"

#include <CLI/App.hpp>

#include <string>

namespace vistrel::cli {

class QualityOptions {
public:
    // Puts the three options on the app; qualityHelp describes --quality with its default.
    void declare(CLI::App& app, const std::string& qualityHelp);

    // The rule the command line gives, or a fixed defaultQuality when it gives none. Throws
    // UsageError for a value out of range: a quality outside 0..100 (with rangeMessage), a size
    // that is not a positive whole number, an SSIM that is not a number from 0 to 1,
    // --best-subsampling without a goal.
    EncodeGoal rule(int defaultQuality, const char* rangeMessage) const;

private:
    std::string quality_, maxSize_, minSsim_, minScore_;
    bool bestSubsampling_ = false;
    const CLI::Option* bestSubsamplingOption_ = nullptr;
    const CLI::Option* qualityOption_ = nullptr;
    const CLI::Option* maxSizeOption_ = nullptr;
    const CLI::Option* minSsimOption_ = nullptr;
    const CLI::Option* minScoreOption_ = nullptr;
};

} // namespace vistrel::cli

/*
 * Binds the JPEG flags to members in declare() and, once the command line is parsed, combines them
 * with the remembered default into one JpegEncoding in encoding().
 */
#include "encoder_options.h"

#include "command.h"

namespace vistrel::cli {

void EncoderOptions::declare(CLI::App& app, bool progressiveByDefault) {
    progressiveByDefault_ = progressiveByDefault;
    CLI::Option* progressive = app.add_flag(
        "--progressive", progressive_,
        progressiveByDefault ? "progressive JPEG (the default)" : "progressive instead of baseline JPEG");
    CLI::Option* baseline = app.add_flag(
        "--baseline", baseline_,
        progressiveByDefault ? "baseline instead of progressive JPEG" : "baseline JPEG (the default)");
    progressive->excludes(baseline);
    app.add_flag("--optimize", optimize_,
                 "optimized Huffman tables: a smaller baseline file with the same pixels (progressive "
                 "files always have them)");
    // The pointer is kept so that encoding() can tell whether the option was given; declare() must
    // therefore run first.
    subsamplingOption_ = app.add_option("--subsampling", subsampling_,
                                        "chroma subsampling: 420 (default), 422 or 444 (sharper colour "
                                        "edges, for graphics and red text; larger files)")
                             ->type_name("420|422|444");
    // A search over every subsampling chooses it itself.
    if (CLI::Option* best = app.get_option_no_throw("--best-subsampling"))
        best->excludes(subsamplingOption_);
}

JpegEncoding EncoderOptions::encoding() const {
    // An explicit flag beats the default: with a progressive default, --baseline gives false ||
    // (true && !true), so baseline; with a baseline default, only --progressive turns it on.
    JpegEncoding encoding(progressive_ || (progressiveByDefault_ && !baseline_));
    encoding.optimize = optimize_;
    // Without the option, JpegEncoding keeps its own subsampling and the empty string is never
    // parsed.
    if (subsamplingOption_->count() > 0) {
        const std::optional<ChromaSubsampling> subsampling = parseSubsampling(subsampling_);
        if (!subsampling)
            throw UsageError("subsampling must be 420, 422 or 444, not \"" + subsampling_ + "\"");
        encoding.subsampling = *subsampling;
    }
    return encoding;
}

} // namespace vistrel::cli

#pragma once
// The best of the three output formats for one picture and one goal: with an SSIM goal, the
// smallest file among JPEG, WebP and AVIF whose quality search reaches the figure; with a size
// goal, among the files that fit, the one that looks closest to the picture (the highest SSIM).
#include "core/encode_format.h"
#include "core/format_quality_search.h"

#include <atomic>
#include <cstdint>

namespace vistrel {

struct BestFormat {
    EncodeFormat format = EncodeFormat::Jpeg;
    FormatChoice found; // the winner's search result, its file and decoded picture included
    double ssim = 0;    // the winner's SSIM against the picture
};

// Each format is searched as format_quality_search.h does, its files carrying request.metadata
// (request.format and request.quality play no part; JPEG files are progressive as the request
// says). When no format meets the goal: for a size, the smallest file; for an SSIM, the file
// with the highest figure. Ties go to the earlier of JPEG, WebP, AVIF. Throws Cancelled, Error.
BestFormat bestFormatWithin(const Picture& working, const EncodeRequest& request, std::int64_t maxBytes,
                            const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0);
BestFormat bestFormatReaching(const Picture& working, const EncodeRequest& request, double minSsim,
                              const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0);

} // namespace vistrel

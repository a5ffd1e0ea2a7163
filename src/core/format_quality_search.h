#pragma once
// Choosing the quality of a WebP or AVIF file by a goal: the same binary searches over qualities
// 1..100 as quality_search.h makes for JPEG (at most 7 encodes), with the format's encoder. Every
// file is encoded with the request's metadata, so a size goal counts it.
#include "core/encode_format.h"
#include "core/quality_search.h"

#include <atomic>
#include <cstdint>

namespace vistrel {

// The choice and the files at the chosen quality, kept so that the caller need not make them again.
struct FormatChoice {
    QualityChoice choice;
    Bytes file;      // the file at choice.quality
    Picture decoded; // that file decoded (by the SSIM search); empty otherwise
};

// The largest quality whose file is at most maxBytes; when even quality 1 is larger:
// {1, reached = false} with that file. request.quality plays no part. Throws Cancelled, Error.
FormatChoice largestFormatQualityWithin(const Picture& working, const EncodeRequest& request, std::int64_t maxBytes,
                                        const std::atomic<bool>* cancel = nullptr);

// The smallest quality whose decoded file looks at least as good as the target says; when even
// quality 100 falls short: {100, reached = false} with that file. The measure runs on up to
// ssimThreads threads (0: one per processor). Throws Cancelled, Error.
FormatChoice smallestFormatQualityReaching(const Picture& working, const EncodeRequest& request,
                                           const LookTarget& target, const std::atomic<bool>* cancel = nullptr,
                                           int ssimThreads = 0);

} // namespace vistrel

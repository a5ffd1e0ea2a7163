#pragma once
// WebP decoding and lossy encoding through libwebp. Every call has its own library state, so calls may run on any
// number of threads at once.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

#include <atomic>

namespace vistrel {

// Decodes a still WebP file, lossy or lossless, into 24 bits. Transparent and half-transparent
// pixels are flattened against white, as PNG's are. Before anything is allocated for the picture
// the header's size is refused with "Picture too large: ..." when it exceeds limits.maxPixels
// (or the picture limits) or when the decode needs more memory than limits.memoryBudget.
// Animated files and damaged data throw Error("WebP error: <reason>"). With `metadata` given,
// it receives the file's ICC profile and EXIF block (its TIFF structure) when the file carries
// them; it is left as it is otherwise.
Picture decodeWebp(ByteView bytes, const DecodeLimits& limits = {}, PhotoMetadata* metadata = nullptr);

struct WebpEncodeSettings {
    int quality = 75; // 0..100, clamped
    int method = 4;   // 0 (fastest) .. 6 (smallest files), clamped
    // The ICC profile and the EXIF block go into the file's ICCP and EXIF chunks; the other
    // parts (XMP, comments) are not written.
    const PhotoMetadata* metadata = nullptr;
};

// Encodes the picture as a lossy WebP file into `out` (overwritten; its capacity is kept, so
// repeated encodes reuse one buffer). When cancel is given it is read while the library works;
// once it is true the encode stops with Cancelled (jpeg_codec.h). Throws Error("WebP error:
// ...") when the library refuses, for example a side beyond 16383 pixels.
void encodeWebp(const Picture& picture, const WebpEncodeSettings& settings, Bytes& out,
                const std::atomic<bool>* cancel = nullptr);
Bytes encodeWebp(const Picture& picture, const WebpEncodeSettings& settings);

} // namespace vistrel

#pragma once
// Our own reader of Windows BMP files.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// Reads a BMP file into a 24-bit picture. Supported: the core header (12 bytes) and the info
// headers (40, 52, 56, 108, 124 bytes); 1, 4, 8, 16, 24 and 32 bits per pixel; RLE4 and RLE8;
// bit fields (also the variant with an alpha mask); rows bottom-up or top-down. Alpha is
// ignored. Every length and offset is checked against the file. Before the picture is
// allocated, an uncompressed file too short for its rows is refused as truncated, and a size
// beyond limits.maxPixels (or the picture limits), run-length data too short to fill the
// picture, or a picture beyond limits.memoryBudget is refused with "Picture too large: ...".
// Failures throw Error.
Picture decodeBmp(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);
Picture decodeBmp(ByteView bytes, const DecodeLimits& limits);

} // namespace vistrel

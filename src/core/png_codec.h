#pragma once
// PNG decoding and encoding through libpng. Every call has its own library state.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// Decodes a PNG file of any colour type and bit depth (palette, grey, 16-bit, alpha, tRNS,
// interlaced) into 24 bits. Transparent and half-transparent pixels are flattened against
// white. The size is checked against maxPixels (and the picture limits) before anything is
// allocated. Failures throw Error("PNG error: <library message>").
Picture decodePng(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);

// Encodes the picture as an 8-bit RGB PNG without interlace, compressed at zlib level 9,
// holding only the IHDR, IDAT and IEND chunks. Throws Error on failure.
Bytes encodePng(const Picture& picture);

} // namespace vistrel

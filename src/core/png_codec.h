#pragma once
// PNG decoding and encoding through libpng. Every call has its own library state.
#include "core/byte_sink.h"
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/picture.h"
#include "core/png_deflate.h"

#include <cstdint>

namespace vistrel {

// Decodes a PNG file of any colour type and bit depth (palette, grey, 16-bit, alpha, tRNS,
// interlaced) into 24 bits. Transparent and half-transparent pixels are flattened against
// white. Before libpng reads anything, the header's size is refused with "Picture too large:
// ..." when it exceeds limits.maxPixels (or the picture limits), when the file's compressed
// pixel data cannot inflate to that many pixels, or when the decode needs more memory than
// limits.memoryBudget. Other failures throw Error("PNG error: <library message>").
Picture decodePng(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);
Picture decodePng(ByteView bytes, const DecodeLimits& limits, Bytes* profile = nullptr);
// With `profile` given, it receives the file's ICC profile (iCCP), or stays as it is without one.

// Encodes the picture as an 8-bit RGB PNG without interlace, compressed at zlib level 9,
// holding only the IHDR, IDAT and IEND chunks (and iCCP for a profile given to writePng).
// Throws Error on failure.
Bytes encodePng(const Picture& picture);

// The same file handed to the sink piece by piece: the header chunks as libpng writes them,
// then the pixel data compressed on several processors (see png_deflate.h, which also says
// what the options do). An exception thrown by the sink stops the encode and is rethrown.
void writePng(const Picture& picture, const ByteSink& sink, ByteView profile = {},
              const PngWriteOptions& options = {});

} // namespace vistrel

#pragma once
// TIFF decoding through libtiff: the first page of a file, whatever its layout.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

namespace vistrel {

// Decodes the first page of a TIFF file (either byte order; strips or tiles; 1 to 16 bits;
// grey, palette, RGB, YCbCr, CMYK; with or without alpha; uncompressed, LZW, Deflate, PackBits
// or JPEG) into 8-bit blue, green, red rows as stored; transparent pixels are flattened against
// white. A CMYK page is turned into sRGB through its ICC profile, and refused with
// codec_texts::kTiffCmykWithoutProfile when it has none. The page's Orientation tag (1 to 8) is
// given in `orientation`, for the caller to apply.
//
// The size is refused with "Picture too large: ..." before anything is allocated when it
// exceeds limits.maxPixels, cannot come from a file this small, or needs more memory than
// limits.memoryBudget. Other failures throw Error("TIFF error: <the library's message>"). With
// `metadata` given it receives the page's ICC profile (an RGB or grey page's) and its EXIF
// block (the EXIF and GPS directories in a TIFF structure of their own).
Picture decodeTiff(ByteView bytes, const DecodeLimits& limits = {}, PhotoMetadata* metadata = nullptr,
                   int* orientation = nullptr);

} // namespace vistrel

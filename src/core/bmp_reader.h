#pragma once
// Our own reader of Windows BMP files.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// Reads a BMP file into a 24-bit picture. Supported: the core header (12 bytes) and the info
// headers (40, 52, 56, 108, 124 bytes); 1, 4, 8, 16, 24 and 32 bits per pixel; RLE4 and RLE8;
// bit fields (also the variant with an alpha mask); rows bottom-up or top-down. Alpha is
// ignored. Every length and offset is checked against the file; a size beyond maxPixels (or
// the picture limits) is refused before anything is allocated. Failures throw Error.
Picture decodeBmp(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);

} // namespace vistrel

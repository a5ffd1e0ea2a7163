#pragma once
// Our own writer of Windows BMP files.
#include "core/bytes.h"
#include "core/picture.h"

namespace vistrel {

// An uncompressed 24-bit BMP: BITMAPFILEHEADER, BITMAPINFOHEADER, rows bottom-up, each row
// padded to a multiple of four bytes. Throws Error for an empty picture.
Bytes encodeBmp(const Picture& picture);

} // namespace vistrel

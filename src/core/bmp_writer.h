#pragma once
// Our own writer of Windows BMP files.
#include "core/byte_sink.h"
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// The size in bytes of the uncompressed 24-bit BMP file of the picture.
std::uint64_t bmpFileSize(const Picture& picture);

// An uncompressed 24-bit BMP: BITMAPFILEHEADER, BITMAPINFOHEADER, rows bottom-up, each row
// padded to a multiple of four bytes. Throws Error for an empty picture.
Bytes encodeBmp(const Picture& picture);

// The same file handed to the sink piece by piece: first the headers, then the padded rows
// gathered into pieces of about 256 KiB, so writing a large picture needs no copy of the whole
// file. Throws Error for an empty picture; an exception thrown by the sink passes through.
void writeBmp(const Picture& picture, const ByteSink& sink);

} // namespace vistrel

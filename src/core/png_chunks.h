#pragma once
// The chunk-level guards of the PNG decoder: a walk over the chunk lengths before libpng reads
// anything, and the chunks libpng is told to pass over unread.
#include "core/bytes.h"

#include <png.h>

namespace vistrel {

// Throws Error("PNG error: ...") when a chunk up to the end of the pixel data claims more bytes
// than the file holds after its header, so that libpng never sizes a buffer by such a claim.
// Chunks after the pixel data are never read, so they are not looked at either. Files that
// do not start with the PNG signature are left to libpng, which names what is wrong with them.
void checkPngChunkLengths(ByteView bytes);

// Tells libpng to skip the chunks a decode never needs (text and suggested palettes, which may
// be compressed or many), to hold no chunk larger than a colour profile can be, and to keep
// only a few unknown chunks. The colour profile (iCCP) stays readable.
void limitPngChunks(png_structp png);

} // namespace vistrel

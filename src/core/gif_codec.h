#pragma once
// GIF decoding through giflib: the first frame of a file, as a still picture.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/picture.h"

namespace vistrel {

// Decodes the first frame of a GIF file (interlaced or not, with its local or the global colour
// table) onto the file's logical screen, white where the frame does not reach and where its
// pixels are transparent. The screen's size is refused with "Picture too large: ..." before
// anything is allocated when it exceeds limits.maxPixels or cannot come from a file this small;
// other failures throw Error("GIF error: <reason>").
Picture decodeGif(ByteView bytes, const DecodeLimits& limits = {});

} // namespace vistrel

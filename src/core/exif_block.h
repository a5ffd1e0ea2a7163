#pragma once
// The TIFF structure of an EXIF block (the bytes after "Exif\0\0" in a JPEG's APP1 segment), as
// far as outputs need it: the Orientation tag, and a rewrite for a picture that is now upright.
//
// The rewrite changes the block in place, so every offset it keeps stays valid (maker notes
// hold offsets of their own that a relocation would break): Orientation becomes 1, the pixel
// dimensions become the output's, the thumbnail directory (IFD1) is unlinked and its bytes
// blanked, and on request the GPS directory's pointer entry is removed from IFD0 and the GPS
// directory blanked. Dropped bytes at the end of the block are cut off. Every offset and count
// is checked against the block; a block whose kept directories do not fit is malformed and
// the rewrite refuses it as a whole.
#include "core/bytes.h"

#include <cstdint>
#include <optional>

namespace vistrel {

// IFD0's Orientation (1..8); 1 when the tag is missing, out of range or the block malformed.
int exifOrientation(ByteView tiff);

struct ExifRewrite {
    std::uint32_t width = 0;  // the output's pixel dimensions
    std::uint32_t height = 0;
    bool dropGps = false;     // remove the GPS directory
};

// The rewritten block, or nothing when the block is malformed.
std::optional<Bytes> rewriteExif(ByteView tiff, const ExifRewrite& how);

} // namespace vistrel

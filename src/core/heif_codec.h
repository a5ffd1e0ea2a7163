#pragma once
// HEIF/HEIC decoding through libheif (HEVC through libde265), opened on the first call
// (heif_library.h). Every call has its own library state, so calls may run on any number of
// threads at once.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

namespace vistrel {

// Decodes the primary picture of a HEIF file into 8-bit blue, green, red, whatever its depth:
// its container's clean-aperture crop, rotation and mirroring are applied (the picture comes
// back upright), a grid is put together, and transparent pixels are flattened against white.
//
// Before any picture data is decoded, the stored size is refused with "Picture too large: ..."
// when it exceeds limits.maxPixels, cannot come from a file this small, or needs more memory
// than limits.memoryBudget. Other failures throw Error("HEIF error: <reason>"). With `metadata`
// given it receives the ICC profile (or one made from the file's coded colour description when
// those colours are not sRGB), the EXIF block (its TIFF structure) and XMP packets (with their
// orientation set upright, as the pixels are).
Picture decodeHeif(ByteView bytes, const DecodeLimits& limits = {}, PhotoMetadata* metadata = nullptr);

} // namespace vistrel

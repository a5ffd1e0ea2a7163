#pragma once
// The size check every decoder runs on a header's picture size before it allocates anything.
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// Throws Error when a width x height picture cannot be held (Picture::checkSize) or has more
// than maxPixels pixels. Decoders take maxPixels as a parameter so that a caller (a fuzzer, a
// thumbnailer) can ask for a tighter bound than the picture type's own limit.
void checkDecodeSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels);

} // namespace vistrel

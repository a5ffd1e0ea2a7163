#pragma once
// Fake HDR: Contrast 60, then the bilinear resize to the picture's own size, whose slightly
// shrunk sampling grid softens the picture a little.
#include "core/picture.h"

namespace vistrel {

inline constexpr int kFakeHdrContrast = 60;

// An empty picture stays empty.
void fakeHdr(Picture& picture);

} // namespace vistrel

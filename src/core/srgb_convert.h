#pragma once
// Converting pixels from the colour profile they were stored in to sRGB, with Little CMS.
#include "core/bytes.h"
#include "core/picture.h"

#include <string>

namespace vistrel {

// Converts the picture's pixels from the RGB profile `icc` to sRGB (perceptual intent).
// Returns false and leaves the pixels as they are when the profile cannot be read or is not
// an RGB profile.
bool convertToSrgb(Picture& picture, ByteView icc);

// The profile's description ("sRGB IEC61966-2.1", "Display P3" ...), UTF-8; empty when there
// is none or the profile cannot be read.
std::string colourProfileName(ByteView icc);

} // namespace vistrel

#pragma once
// The EXIF Orientation values 1..8 applied to a decoded picture, so it stands as viewers show it.
#include "core/picture.h"

namespace vistrel {

// The upright picture for a picture stored with the given orientation: 1 as stored, 2 mirrored
// left-right, 3 turned 180 degrees, 4 mirrored top-bottom, 5 mirrored along the main diagonal,
// 6 turned 90 degrees clockwise, 7 mirrored along the other diagonal, 8 turned 90 degrees
// counter-clockwise. Values 5 to 8 swap width and height. Other values leave the picture as it is.
void applyOrientation(Picture& picture, int orientation);

} // namespace vistrel

#pragma once
// Shape/Position effects: the two mirrors, the two water levels and the quarter turns.
#include "core/picture.h"

namespace vistrel {

// Mirror > Vertical: a left-right flip; (x, y) takes the old value of (W-1-x, y).
void mirrorVertical(Picture& picture);
// Mirror > Horizontal: an upside-down flip; (x, y) takes the old value of (x, H-1-y).
void mirrorHorizontal(Picture& picture);
// Water level > Vertical: in every row, for x = 0 .. W div 2 in increasing order, (W-1-x, y)
// takes the value at (x, y); the right half becomes the mirror image of the left half.
void waterLevelVertical(Picture& picture);
// Water level > Horizontal: for y = 0 .. H div 2 in increasing order, row H-1-y takes the
// values of row y; the bottom half becomes the reflection of the top half.
void waterLevelHorizontal(Picture& picture);
// Rotate +90 degrees: a new picture H wide and W high whose pixel (H-1-y, x) is source (x, y).
Picture rotateClockwise(const Picture& source);
// Rotate -90 degrees: a new picture H wide and W high whose pixel (y, W-1-x) is source (x, y).
Picture rotateCounterClockwise(const Picture& source);

} // namespace vistrel

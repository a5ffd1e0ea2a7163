#pragma once
// Colour maps without neighbours: Black&White, Invert colors, and Solarize and Posterize, which
// write their result into a separate scratch picture and leave the source as it is.
#include "core/picture.h"

namespace vistrel {

// R, G and B all become nearest(0.3 * R + 0.59 * G + 0.11 * B).
void blackWhite(Picture& picture);
// Every channel v becomes 255 - v.
void invertColours(Picture& picture);
// scratch becomes a copy of source in which every pixel whose (B + G + R) div 3 is above the
// threshold is inverted. Threshold 255 (or more) copies unchanged. source and scratch may be the
// same picture.
void solarize(const Picture& source, Picture& scratch, int threshold);
// scratch becomes a copy of source in which every channel v becomes
// min(255, nearest(v / step) * step). Step 1 copies unchanged; a step below 1 is taken as 1.
// source and scratch may be the same picture.
void posterize(const Picture& source, Picture& scratch, int step);

} // namespace vistrel

#pragma once
// Artistic effects without a random generator or palette: Pixelate and Turn to sand. (Spray is
// in spray_random.h, Trace in trace_effect.h.)
#include "core/picture.h"

namespace vistrel {

// Blocks of n x n pixels with top-left corners at multiples of n take the colour of that
// top-left pixel; edge blocks are cut off by the border. n = 1 (or below) changes nothing.
void pixelate(Picture& picture, int blockSize);

// As if from a copy taken first, rows top to bottom and pixels left to right: the copy's pixel
// (x, y) is written to (x, y - d) with d = nearest((B + G + R) / 3 / 255 * height), when that row is in
// the picture. Later writes win; bright pixels move up by up to height rows. Height 0 (or a black
// picture) changes nothing.
void turnToSand(Picture& picture, int height);

} // namespace vistrel

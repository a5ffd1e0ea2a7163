#pragma once
// Trace: black edge lines between areas of different palette colours.
#include "core/picture.h"

#include <array>
#include <cstdint>

namespace vistrel {

// The fixed 256-colour palette Trace maps pixels to: a 6 x 6 x 6 colour cube with the levels
// 0, 51, ..., 255 (index 36 * r + 6 * g + b of the level numbers), followed by 40 greys evenly
// spread between the cube's black and white. Entries are {blue, green, red}.
const std::array<std::array<std::uint8_t, 3>, 256>& tracePalette();

// Index of the palette colour nearest to (blue, green, red) by squared distance; on a tie the
// lower index.
std::uint8_t nearestTracePaletteIndex(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Trace with intensity n. The picture's palette indices are taken first and never change;
// marks (pixels set to black) go into the picture. One flag "seen" and a trace index c live for
// the whole call. Edge rule for a pixel P with index i and a neighbour Q with index j != i: when
// nothing was seen yet, c = j, seen = true and P is marked; otherwise P is marked when i != c and
// Q when i == c. The forward pass visits y = 0..H-2, x = 0..W-3 (x = 0 alone when W = 2) with
// Q = (x+1, y) then (x, y+1); the backward pass y = H-1..1, x = W-1..2 (x = 1 alone when W = 2)
// with Q = (x-1, y) then (x, y-1). Each of the n rounds runs the forward pass, rounds after the
// first also the backward pass. As the indices never change, every n of 2 or more gives the
// result of n = 2, which is computed as one forward and one backward pass. Pictures under 2
// pixels a side, and intensities below 1, leave the picture unchanged.
void trace(Picture& picture, int intensity);

} // namespace vistrel

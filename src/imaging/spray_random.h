#pragma once
// Spray and the one process-wide pseudo-random generator it draws from.
//
// The generator has a 32-bit state s that starts at 0 when the process starts and is never
// reseeded. A draw with range n sets s = s * 134775813 + 1 (mod 2^32) and yields
// (s * n) >> 32 computed in 64 bits, which lies in 0..n-1; a draw with range 0 yields 0 and still
// advances s.
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// One draw from the process-wide generator.
std::uint32_t sprayRandom(std::uint32_t range);

// The generator's state, and setting it: for tests that need a known starting point.
std::uint32_t sprayGeneratorState();
void setSprayGeneratorState(std::uint32_t state);

// In place, column by column (x outer, y inner). For each pixel: r = random(spread),
// t = random(2r), u = random(2r); the pixel takes the current colour of (x + r - t, y + r - u)
// when that lies inside the picture (it may already have been sprayed). Spread 1 (or below)
// never moves a pixel but still draws three numbers per pixel.
// Spray is meant for one thread at a time (the editor's); it keeps the draws of one call in a
// local copy of the state and stores it back at the end.
void spray(Picture& picture, int spread);

} // namespace vistrel

#pragma once
// The difference map: where a compressed picture differs from its input, as a heat map.
// Each pixel's difference is the largest absolute difference of its three channels (0..255).
// The colour ramp runs black (no difference) through blue, red and yellow to white at the
// map's full scale; the full scale adapts to the picture so that the small errors a good JPEG
// makes are still visible: it is the 99.5th percentile of the differences, at least 1.
// Differences above it are drawn white.
#include "core/picture.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vistrel {

struct DifferenceMap {
    Picture heat;          // same size as the compared pictures
    int fullScale = 1;     // the difference drawn white (1..255)
    int largest = 0;       // the largest difference anywhere (0: the pictures are identical)
};

// Throws Error("Cannot compare bitmaps") when either picture is empty or the sizes differ,
// and Cancelled when cancel becomes true.
DifferenceMap makeDifferenceMap(const Picture& input, const Picture& output,
                                const std::atomic<bool>* cancel = nullptr);

// The ramp's colour for a difference, as {blue, green, red}: black for 0, white for
// fullScale and above. The legend draws the same ramp.
std::array<std::uint8_t, 3> heatColour(int difference, int fullScale);

} // namespace vistrel

#pragma once
// Small hand-made pictures for the imaging tests (picture_makers.h has the larger synthetic ones).
#include "core/picture.h"
#include "support/picture_makers.h" // also PrintTo for failure messages

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vistrel::test {

using Bgr = std::array<std::uint8_t, 3>;

// A picture whose three channels all hold the given grey values, listed row by row.
Picture greyPicture(int width, int height, std::initializer_list<int> values);
// A picture from pixels listed row by row.
Picture colourPicture(int width, int height, std::initializer_list<Bgr> pixels);
// A picture with a different, irregular colour in nearly every pixel (a fixed hash of the
// position and the seed): neighbour and position mix-ups show up in comparisons.
Picture patternPicture(int width, int height, std::uint32_t seed = 1);

// Channel 0 (blue) of every pixel, row by row: the grey values of a grey picture.
std::vector<int> greyValues(const Picture& picture);
Bgr pixelAt(const Picture& picture, int x, int y);

} // namespace vistrel::test

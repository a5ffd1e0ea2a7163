#pragma once
// Small synthetic pictures for tests and benchmarks, all deterministic.
#include "core/picture.h"

#include <cstdint>
#include <ostream>

namespace vistrel::test {

// Every pixel the same colour.
Picture makeSolidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Smooth ramps in each channel (blue along x, green along y, red along the diagonal), so
// neighbouring pixels differ and a lossless round trip shows any misplaced row or channel.
Picture makeGradientPicture(int width, int height);

// Photo-like content: smooth gradients, a few hard-edged shapes and pixel noise, made from
// the seed alone. Fast enough for tens of megapixels.
Picture makePhotoLikePicture(int width, int height, std::uint32_t seed = 1);

} // namespace vistrel::test

namespace vistrel {
// Lets GoogleTest show a picture in failure messages: its size and, for small ones, every pixel
// as blue, green, red.
void PrintTo(const Picture& picture, std::ostream* out);
} // namespace vistrel

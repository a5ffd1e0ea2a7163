#include "imaging/colour_effects.h"

#include "imaging/pixel_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vistrel {

namespace {
std::size_t pixelCount(const Picture& picture) {
    return std::size_t(picture.width()) * std::size_t(picture.height());
}

// scratch = source, reusing scratch's pixel memory when it already has the size: the editor
// keeps one scratch picture for the whole run and applies these effects on every slider release.
void copyInto(const Picture& source, Picture& scratch) {
    if (&source == &scratch)
        return;
    if (scratch.width() == source.width() && scratch.height() == source.height()) {
        if (source.byteSize() > 0)
            std::memcpy(scratch.data(), source.data(), source.byteSize());
    } else {
        scratch = source;
    }
}
} // namespace

void blackWhite(Picture& picture) {
    // The three products for every channel value: the same doubles the multiplications give.
    std::array<double, 256> redPart, greenPart, bluePart;
    for (int v = 0; v < 256; ++v) {
        redPart[std::size_t(v)] = 0.3 * v;
        greenPart[std::size_t(v)] = 0.59 * v;
        bluePart[std::size_t(v)] = 0.11 * v;
    }
    std::uint8_t* p = picture.data();
    const std::size_t pixels = pixelCount(picture);
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        // Added in the order R, G, B in double precision; the sum lies in 0..255.
        const double y = redPart[p[2]] + greenPart[p[1]] + bluePart[p[0]];
        const std::uint8_t grey = pixel::clampChannel(std::int64_t(pixel::roundHalfEven(y)));
        p[0] = p[1] = p[2] = grey;
    }
}

void invertColours(Picture& picture) {
    std::uint8_t* p = picture.data();
    const std::size_t size = picture.byteSize();
    for (std::size_t i = 0; i < size; ++i)
        p[i] = std::uint8_t(255 - p[i]);
}

void solarize(const Picture& source, Picture& scratch, int threshold) {
    copyInto(source, scratch);
    std::uint8_t* p = scratch.data();
    const std::size_t pixels = pixelCount(scratch);
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        if ((p[0] + p[1] + p[2]) / 3 > threshold) {
            p[0] = std::uint8_t(255 - p[0]);
            p[1] = std::uint8_t(255 - p[1]);
            p[2] = std::uint8_t(255 - p[2]);
        }
    }
}

void posterize(const Picture& source, Picture& scratch, int step) {
    step = std::max(step, 1);
    std::array<std::uint8_t, 256> map;
    for (int v = 0; v < 256; ++v) {
        const std::int64_t level = std::int64_t(std::nearbyint(double(v) / step));
        map[v] = std::uint8_t(std::min<std::int64_t>(255, level * step));
    }
    copyInto(source, scratch);
    std::uint8_t* p = scratch.data();
    const std::size_t size = scratch.byteSize();
    for (std::size_t i = 0; i < size; ++i)
        p[i] = map[p[i]];
}

} // namespace vistrel

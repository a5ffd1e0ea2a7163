/*
 * Flips, reflects and turns pictures by moving whole three-byte pixels, so no channel value is
 * recalculated. The flips and reflections overwrite the picture they are given and return early
 * when it is empty. The quarter turns share one tiled loop that fills a new picture and leaves the
 * source unchanged.
 */
#include "imaging/geometry_effects.h"

#include "imaging/pixel_math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vistrel {

namespace {

// Quarter turns walk the source in square tiles so that the written columns of the result stay
// in cache.
constexpr int kTile = 64;

// The direction of the turn lies only in targetOf, which returns the address in the result for
// source pixel (x, y). It must send different source pixels to different places, or some result
// pixels are never written.
template <typename TargetOf> Picture rotate(const Picture& source, TargetOf targetOf) {
    const int width = source.width();
    const int height = source.height();
    Picture result(height, width);
    for (int tileY = 0; tileY < height; tileY += kTile) {
        const int endY = std::min(height, tileY + kTile);
        for (int tileX = 0; tileX < width; tileX += kTile) {
            const int endX = std::min(width, tileX + kTile);
            for (int y = tileY; y < endY; ++y) {
                const std::uint8_t* in = source.row(y) + std::size_t(tileX) * 3;
                for (int x = tileX; x < endX; ++x, in += 3)
                    pixel::copyPixel(targetOf(result, x, y), in);
            }
        }
    }
    return result;
}

} // namespace

void mirrorVertical(Picture& picture) {
    if (picture.empty())
        return;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* left = picture.row(y);
        std::uint8_t* right = left + std::size_t(width - 1) * 3;
        // The pointers meet or cross in the middle, so an odd middle column stays put: width 5
        // swaps columns 0 and 4, then 1 and 3.
        for (; left < right; left += 3, right -= 3) {
            std::swap(left[0], right[0]);
            std::swap(left[1], right[1]);
            std::swap(left[2], right[2]);
        }
    }
}

void mirrorHorizontal(Picture& picture) {
    if (picture.empty())
        return;
    const std::size_t stride = picture.stride();
    for (int top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.row(top), picture.row(top) + stride, picture.row(bottom));
}

void waterLevelVertical(Picture& picture) {
    if (picture.empty())
        return;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = picture.row(y);
        // Steps past the middle change nothing: with width 4, x = 2 copies column 2 back to column
        // 1, which it was filled from.
        for (int x = 0; x <= width / 2; ++x)
            pixel::copyPixel(row + std::size_t(width - 1 - x) * 3, row + std::size_t(x) * 3);
    }
}

void waterLevelHorizontal(Picture& picture) {
    if (picture.empty())
        return;
    const int height = picture.height();
    for (int y = 0; y <= height / 2; ++y) {
        // The middle row of an odd height would be copied onto itself, and memcpy forbids
        // overlapping ranges.
        if (height - 1 - y != y)
            std::memcpy(picture.row(height - 1 - y), picture.row(y), picture.stride());
    }
}

Picture rotateClockwise(const Picture& source) {
    const int height = source.height();
    return rotate(source, [height](Picture& result, int x, int y) { return result.at(height - 1 - y, x); });
}

Picture rotateCounterClockwise(const Picture& source) {
    const int width = source.width();
    return rotate(source, [width](Picture& result, int x, int y) { return result.at(y, width - 1 - x); });
}

} // namespace vistrel

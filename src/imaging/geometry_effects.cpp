#include "imaging/geometry_effects.h"

#include "imaging/pixel_math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vistrel {

namespace {

// Quarter turns go through the result in square tiles of kTile x kTile pixels: a tile's rows of
// the result are written one after the other, from a column of the source tile, whose rows
// (kTile x 3 bytes each) stay in the first-level cache while the tile is done.
constexpr int kTile = 64;

// result(x', y') = source(x, y) with, clockwise, x = y', y = H-1-x' and, counter-clockwise,
// x = W-1-y', y = x'. Each result row of a tile reads one source column, walking it down
// (clockwise: from the bottom row up) with a fixed step.
template <bool kClockwise> Picture rotate(const Picture& source) {
    const int width = source.width();
    const int height = source.height();
    Picture result(height, width);
    const std::ptrdiff_t sourceStride = std::ptrdiff_t(source.stride());
    for (int tileY = 0; tileY < width; tileY += kTile) { // rows of the result
        const int endY = std::min(width, tileY + kTile);
        for (int tileX = 0; tileX < height; tileX += kTile) { // columns of the result
            const int endX = std::min(height, tileX + kTile);
            for (int y = tileY; y < endY; ++y) {
                std::uint8_t* out = result.at(tileX, y);
                // The source pixel of result (tileX, y), and the step to the next column's.
                const std::uint8_t* in = kClockwise ? source.at(y, height - 1 - tileX)
                                                    : source.at(width - 1 - y, tileX);
                const std::ptrdiff_t step = kClockwise ? -sourceStride : sourceStride;
                for (int x = tileX; x < endX; ++x, out += 3, in += step)
                    pixel::copyPixel(out, in);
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
    return rotate<true>(source);
}

Picture rotateCounterClockwise(const Picture& source) {
    return rotate<false>(source);
}

} // namespace vistrel

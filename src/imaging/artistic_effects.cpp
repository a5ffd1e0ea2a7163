#include "imaging/artistic_effects.h"

#include "imaging/pixel_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vistrel {

void pixelate(Picture& picture, int blockSize) {
    if (blockSize <= 1 || picture.empty())
        return;
    const std::size_t blockBytes = std::size_t(blockSize) * 3;
    const std::size_t rowBytes = picture.stride();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = picture.row(y);
        if (y % blockSize != 0) {
            // Below a block's top row: the same row as the block's top row.
            std::memcpy(row, picture.row(y - y % blockSize), rowBytes);
            continue;
        }
        for (std::size_t start = 0; start < rowBytes; start += blockBytes) {
            const std::size_t end = std::min(rowBytes, start + blockBytes);
            for (std::size_t i = start + 3; i < end; i += 3)
                pixel::copyPixel(row + i, row + start);
        }
    }
}

void turnToSand(Picture& picture, int height) {
    if (picture.empty())
        return;
    // The shift for every channel sum B + G + R in 0..765, computed in floating point in the
    // order sum / 3 / 255 * height.
    std::array<std::int64_t, 766> shift;
    for (int sum = 0; sum <= 765; ++sum)
        shift[std::size_t(sum)] = std::int64_t(std::nearbyint(double(sum) / 3.0 / 255.0 * height));

    // With height >= 0 every write goes to the source pixel's own column, at its row or above.
    // When pixel (x, y) is read, no earlier source has written it (those wrote rows above y, or
    // other columns), so the picture itself serves as the copy and none is needed. A negative
    // height writes downwards, onto pixels still to be read, and works from a copy.
    Picture copy;
    if (height < 0)
        copy = picture;
    const Picture& source = height < 0 ? copy : picture;
    const std::int64_t rows = picture.height();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = source.row(y);
        for (int x = 0; x < picture.width(); ++x, in += 3) {
            const std::int64_t target = y - shift[std::size_t(in[0] + in[1] + in[2])];
            if (target >= 0 && target < rows)
                pixel::copyPixel(picture.at(x, int(target)), in);
        }
    }
}

} // namespace vistrel

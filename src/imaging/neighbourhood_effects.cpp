#include "imaging/neighbourhood_effects.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vistrel {

void antialias(Picture& picture) {
    const int width = picture.width();
    const int height = picture.height();
    if (width < 3 || height < 3)
        return;
    const std::size_t last = std::size_t(width - 1) * 3;
    for (int y = 1; y < height - 1; ++y) {
        const std::uint8_t* up = picture.row(y - 1);
        const std::uint8_t* down = picture.row(y + 1);
        std::uint8_t* row = picture.row(y);
        for (std::size_t i = 3; i < last; ++i)
            row[i] = std::uint8_t((up[i] + down[i] + row[i - 3] + row[i + 3]) >> 2);
    }
}

void smooth(Picture& picture) {
    const int width = picture.width();
    const int height = picture.height();
    if (width < 2 || height < 2)
        return;
    // Row y reads the old rows y - 1, y and y + 1. Row y + 1 is still unchanged in the picture,
    // so only old copies of rows y - 1 and y are kept, instead of a copy of the whole picture.
    const std::size_t stride = picture.stride();
    std::vector<std::uint8_t> oldUp(stride), oldRow(stride);
    std::memcpy(oldRow.data(), picture.row(0), stride);
    const std::size_t last = std::size_t(width - 1) * 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = oldRow.data();
        const std::uint8_t* up = y > 0 ? oldUp.data() : row;
        const std::uint8_t* down = y < height - 1 ? picture.row(y + 1) : row;
        std::uint8_t* out = picture.row(y);
        const bool edgeRow = y == 0 || y == height - 1;
        if (!edgeRow) {
            // Left and right columns: the missing side neighbour is the pixel itself.
            for (std::size_t c = 0; c < 3; ++c) {
                out[c] = std::uint8_t((row[c] + row[c + 3] + up[c] + down[c]) >> 2);
                out[last + c] =
                    std::uint8_t((row[last + c - 3] + row[last + c] + up[last + c] + down[last + c]) >> 2);
            }
        }
        for (std::size_t i = 3; i < last; ++i)
            out[i] = std::uint8_t((row[i - 3] + row[i + 3] + up[i] + down[i]) >> 2);
        if (y < height - 1) {
            std::swap(oldUp, oldRow);
            std::memcpy(oldRow.data(), picture.row(y + 1), stride);
        }
    }
}

void splitBlur(Picture& picture, int distance) {
    const int width = picture.width();
    const int height = picture.height();
    if (width == 0 || height == 0)
        return;
    // Sample positions: x - r (or x when that is below 0) and x + r (or W - x when that is not
    // below W); W - x only leaves the picture for pictures of r pixels or fewer, where the last
    // column is used instead. The same for rows.
    auto lowSample = [distance](int i) { return i - distance >= 0 ? i - distance : i; };
    auto highSample = [distance](int i, int side) {
        const int sample = i + distance < side ? i + distance : side - i;
        return sample < side ? sample : side - 1;
    };
    std::vector<std::size_t> leftOffset(static_cast<std::size_t>(width));
    std::vector<std::size_t> rightOffset(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        leftOffset[std::size_t(x)] = std::size_t(lowSample(x)) * 3;
        rightOffset[std::size_t(x)] = std::size_t(highSample(x, width)) * 3;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* above = picture.row(lowSample(y));
        const std::uint8_t* below = picture.row(highSample(y, height));
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const std::size_t left = leftOffset[std::size_t(x)];
            const std::size_t right = rightOffset[std::size_t(x)];
            // Each channel is read in full before it is written; the samples may include the
            // pixel itself or pixels already blurred in this pass.
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t(
                    (above[left + c] + below[left + c] + above[right + c] + below[right + c]) >> 2);
        }
    }
}

void gaussianBlur(Picture& picture) {
    splitBlur(picture, 3);
    splitBlur(picture, 3);
}

void emboss(Picture& picture) {
    const int width = picture.width();
    const int height = picture.height();
    if (width < 4 || height < 2)
        return;
    const std::size_t end = std::size_t(width - 3) * 3;
    for (int y = 0; y < height - 1; ++y) {
        std::uint8_t* row = picture.row(y);
        // Row y + 1 is changed only after this row, so its values are still the old ones.
        const std::uint8_t* shifted = picture.row(y + 1) + 9;
        for (std::size_t i = 0; i < end; ++i)
            row[i] = std::uint8_t(((255 - shifted[i]) + row[i]) >> 1);
    }
}

} // namespace vistrel

#include "imaging/resize.h"

#include "core/error.h"
#include "imaging/pixel_math.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace vistrel {

namespace {

constexpr int kFractionBits = 15;
constexpr std::uint32_t kOne = 1u << kFractionBits; // 1.0 in source-position units
constexpr std::uint32_t kFractionMask = kOne - 1;

// Positions are unsigned 32-bit values below (side - 1) * 32768. A Picture never has a side
// beyond kMaxSide = 65536, so every position stays below 2^31 and no source can overflow them:
// larger sources cannot be built in the first place, and need no separate 64-bit path.
static_assert(std::int64_t(Picture::kMaxSide - 1) * kOne < (std::int64_t(1) << 31),
              "fixed-point source positions must fit in 31 bits");

void checkRequest(const Picture& source, int width, int height) {
    if (width < 1 || height < 1)
        throw Error("Cannot resize to " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels: width and height must be at least 1 pixel");
    if (source.empty())
        throw Error("Cannot resize an empty picture");
}

int limitToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Start of block index i of count blocks over a side of length side: nearest(i * side / count),
// clipped to the side.
int blockStart(int index, int count, int side) {
    const std::int64_t start = pixel::nearestRatio(std::int64_t(index) * side, count);
    return start < side ? int(start) : side;
}

} // namespace

Picture resampleBilinear(const Picture& source, int width, int height) {
    checkRequest(source, width, height);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    Picture target(width, height);

    const std::uint32_t xstep = std::uint32_t(std::uint64_t(sourceWidth - 1) * kOne / std::uint64_t(width));
    const std::uint32_t ystep = std::uint32_t(std::uint64_t(sourceHeight - 1) * kOne / std::uint64_t(height));

    // The column positions are the same for every row: byte offsets of x1 and x2 and the fraction.
    std::vector<std::uint32_t> leftOffset(width), rightOffset(width), xFraction(width);
    std::uint32_t sx = 0;
    for (int tx = 0; tx < width; ++tx, sx += xstep) {
        const std::uint32_t x1 = sx >> kFractionBits;
        const std::uint32_t x2 = sourceWidth == 1 ? x1 : x1 + 1;
        leftOffset[tx] = x1 * 3;
        rightOffset[tx] = x2 * 3;
        xFraction[tx] = sx & kFractionMask;
    }

    std::uint32_t sy = 0;
    for (int ty = 0; ty < height; ++ty, sy += ystep) {
        const std::uint32_t y1 = sy >> kFractionBits;
        const std::uint32_t y2 = sourceHeight == 1 ? y1 : y1 + 1;
        const std::uint32_t fy = sy & kFractionMask;
        const std::uint32_t wy = kOne - fy;
        const std::uint8_t* top = source.row(int(y1));
        const std::uint8_t* bottom = source.row(int(y2));
        std::uint8_t* out = target.row(ty);
        for (int tx = 0; tx < width; ++tx, out += 3) {
            const std::uint32_t fx = xFraction[tx];
            const std::uint32_t wTR = (fx * wy) >> kFractionBits;
            const std::uint32_t wTL = wy - wTR;
            const std::uint32_t wBR = (fx * fy) >> kFractionBits;
            const std::uint32_t wBL = fy - wBR;
            const std::uint8_t* tl = top + leftOffset[tx];
            const std::uint8_t* tr = top + rightOffset[tx];
            const std::uint8_t* bl = bottom + leftOffset[tx];
            const std::uint8_t* br = bottom + rightOffset[tx];
            for (int c = 0; c < 3; ++c)
                out[c] =
                    std::uint8_t((tr[c] * wTR + tl[c] * wTL + bl[c] * wBL + br[c] * wBR) >> kFractionBits);
        }
    }
    return target;
}

Picture resampleBlockAverage(const Picture& source, int width, int height) {
    checkRequest(source, width, height);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    Picture target(width, height);

    // Block columns [columnStart[tx], columnEnd[tx]) in source pixels, at least one wide.
    std::vector<int> columnStart(width), columnEnd(width);
    for (int tx = 0; tx < width; ++tx) {
        const int start = std::min(blockStart(tx, width, sourceWidth), sourceWidth - 1);
        columnStart[tx] = start;
        columnEnd[tx] = std::max(start + 1, blockStart(tx + 1, width, sourceWidth));
    }

    // Per target row, the sums of each source column over the block's rows (at most
    // 65536 * 255, which fits 32 bits), then per target pixel the sum over the block's columns.
    std::vector<std::uint32_t> columnSums(std::size_t(sourceWidth) * 3);
    for (int ty = 0; ty < height; ++ty) {
        const int rowStart = std::min(blockStart(ty, height, sourceHeight), sourceHeight - 1);
        const int rowEnd = std::max(rowStart + 1, blockStart(ty + 1, height, sourceHeight));
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        for (int y = rowStart; y < rowEnd; ++y) {
            const std::uint8_t* in = source.row(y);
            for (std::size_t i = 0; i < columnSums.size(); ++i)
                columnSums[i] += in[i];
        }
        const std::uint64_t blockRows = std::uint64_t(rowEnd - rowStart);
        std::uint8_t* out = target.row(ty);
        for (int tx = 0; tx < width; ++tx, out += 3) {
            std::uint64_t sum[3] = {0, 0, 0};
            for (int x = columnStart[tx]; x < columnEnd[tx]; ++x) {
                const std::uint32_t* column = &columnSums[std::size_t(x) * 3];
                sum[0] += column[0];
                sum[1] += column[1];
                sum[2] += column[2];
            }
            const std::uint64_t count = blockRows * std::uint64_t(columnEnd[tx] - columnStart[tx]);
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t((sum[c] + count / 2) / count);
        }
    }
    return target;
}

namespace detail {
void resizeWithFallback(Picture& picture, int width, int height, Resampler primary, Resampler fallback) {
    Picture result;
    try {
        result = primary(picture, width, height);
    } catch (const std::exception&) {
        // The source is still untouched: the bilinear pass builds its result in a new picture.
        result = fallback(picture, width, height);
    }
    picture = std::move(result);
}
} // namespace detail

void resizeTo(Picture& picture, int width, int height) {
    // Requests that no resample can serve are refused before either is tried.
    checkRequest(picture, width, height);
    detail::resizeWithFallback(picture, width, height, &resampleBilinear, &resampleBlockAverage);
}

int heightForWidth(int width, int pictureWidth, int pictureHeight) {
    if (pictureWidth == 0)
        return 0;
    return limitToInt(std::int64_t(width) * pictureHeight / pictureWidth);
}

int widthForHeight(int height, int pictureWidth, int pictureHeight) {
    if (pictureHeight == 0)
        return 0;
    return limitToInt(std::int64_t(height) * pictureWidth / pictureHeight);
}

} // namespace vistrel

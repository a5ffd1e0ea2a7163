#include "difference_map.h"

#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/probe_texts.h"

#include <algorithm>
#include <cstdlib>

namespace vistrel {

namespace {

// Rows between two looks at the cancel flag.
constexpr int kCancelRows = 64;

// The full scale: the smallest difference that at least 99.5 % of the pixels do not exceed,
// and at least 1.
int percentileScale(const std::int64_t (&histogram)[256], std::int64_t pixels) {
    std::int64_t within = 0;
    for (int d = 0; d < 256; ++d) {
        within += histogram[d];
        if (within * 1000 >= pixels * 995)
            return std::max(d, 1);
    }
    return 255;
}

} // namespace

std::array<std::uint8_t, 3> heatColour(int difference, int fullScale) {
    fullScale = std::max(fullScale, 1);
    const int d = std::clamp(difference, 0, fullScale);
    // The ramp's position 0..1020 in four legs of 255 steps: black to blue, blue to red, red to
    // yellow, yellow to white. Each leg raises the brightness (Y) steadily.
    const int p = (d * 1020 + fullScale / 2) / fullScale;
    if (p <= 255)
        return {std::uint8_t(p), 0, 0};
    if (p <= 510)
        return {std::uint8_t(510 - p), 0, std::uint8_t(p - 255)};
    if (p <= 765)
        return {0, std::uint8_t(p - 510), 255};
    return {std::uint8_t(p - 765), 255, 255};
}

DifferenceMap makeDifferenceMap(const Picture& input, const Picture& output,
                                const std::atomic<bool>* cancel) {
    if (input.empty() || output.empty() || input.width() != output.width() ||
        input.height() != output.height())
        throw Error(probe_texts::kCannotCompareBitmaps);
    DifferenceMap map;
    map.heat = Picture(input.width(), input.height());
    const int width = input.width();

    // First pass: each pixel's difference, kept in the first byte of its map pixel until the
    // second pass colours it, and their histogram.
    std::int64_t histogram[256] = {};
    for (int y = 0; y < input.height(); ++y) {
        if (y % kCancelRows == 0)
            throwIfCancelled(cancel);
        const std::uint8_t* a = input.row(y);
        const std::uint8_t* b = output.row(y);
        std::uint8_t* heat = map.heat.row(y);
        for (int x = 0; x < width; ++x, a += 3, b += 3, heat += 3) {
            const int d = std::max({std::abs(int(a[0]) - int(b[0])), std::abs(int(a[1]) - int(b[1])),
                                    std::abs(int(a[2]) - int(b[2]))});
            heat[0] = std::uint8_t(d);
            ++histogram[d];
        }
    }
    for (int d = 255; d > 0; --d)
        if (histogram[d] != 0) {
            map.largest = d;
            break;
        }
    map.fullScale = percentileScale(histogram, std::int64_t(width) * input.height());

    // Second pass: the colours through a table of every difference.
    std::array<std::uint8_t, 3> table[256];
    for (int d = 0; d < 256; ++d)
        table[d] = heatColour(d, map.fullScale);
    for (int y = 0; y < input.height(); ++y) {
        if (y % kCancelRows == 0)
            throwIfCancelled(cancel);
        std::uint8_t* heat = map.heat.row(y);
        for (int x = 0; x < width; ++x, heat += 3) {
            const std::array<std::uint8_t, 3>& c = table[heat[0]];
            heat[0] = c[0];
            heat[1] = c[1];
            heat[2] = c[2];
        }
    }
    return map;
}

} // namespace vistrel

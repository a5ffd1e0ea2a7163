#include "core/error.h"
#include "core/jpeg_codec.h"
#include "imaging/resize.h"
#include "imaging/sharp_resize.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vistrel {
namespace {

// The filter written out directly: every target pixel as the full two-dimensional weighted sum
// in double precision, weights from the kernel formula, taps beyond the border repeating it.
Picture referenceResample(const Picture& source, int width, int height) {
    const auto kernel = [](double x) {
        x = std::abs(x);
        if (x == 0)
            return 1.0;
        if (x >= 3)
            return 0.0;
        return 3 * std::sin(std::numbers::pi * x) * std::sin(std::numbers::pi * x / 3) /
               (std::numbers::pi * std::numbers::pi * x * x);
    };
    const int sw = source.width(), sh = source.height();
    const double sx = double(sw) / width, sy = double(sh) / height;
    const double fx = std::max(1.0, sx), fy = std::max(1.0, sy);
    Picture out(width, height);
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            const double cx = (tx + 0.5) * sx, cy = (ty + 0.5) * sy;
            double sum[3] = {0, 0, 0}, total = 0;
            for (int y = int(std::floor(cy - 3 * fy)) - 1; y <= int(std::ceil(cy + 3 * fy)) + 1; ++y)
                for (int x = int(std::floor(cx - 3 * fx)) - 1; x <= int(std::ceil(cx + 3 * fx)) + 1; ++x) {
                    const double w = kernel((x + 0.5 - cx) / fx) * kernel((y + 0.5 - cy) / fy);
                    if (w == 0)
                        continue;
                    const std::uint8_t* p = source.row(std::clamp(y, 0, sh - 1)) + 3 * std::clamp(x, 0, sw - 1);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * p[c];
                    total += w;
                }
            for (int c = 0; c < 3; ++c)
                out.row(ty)[3 * tx + c] = std::uint8_t(std::clamp(std::lround(sum[c] / total), 0L, 255L));
        }
    return out;
}

int largestDifference(const Picture& a, const Picture& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

TEST(SharpResize, MatchesTheFilterWrittenOutWithinOne) {
    const Picture photo = test::makePhotoLikePicture(123, 77, 4);
    struct Case {
        int width, height;
    };
    // Reductions by whole and odd factors, one side only, enlargements, and a single pixel.
    for (const Case c : {Case{41, 26}, Case{50, 33}, Case{123, 20}, Case{300, 190}, Case{130, 77}, Case{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        for (const int threads : {1, 4}) {
            const Picture sharp = resampleSharp(photo, c.width, c.height, threads);
            ASSERT_EQ(sharp.width(), c.width);
            ASSERT_EQ(sharp.height(), c.height);
            EXPECT_LE(largestDifference(sharp, referenceResample(photo, c.width, c.height)), 1);
        }
    }
    // A picture of one colour stays that colour; the same size gives the picture back.
    const Picture flat = test::makeSolidPicture(37, 23, 10, 200, 90);
    EXPECT_EQ(resampleSharp(flat, 11, 50), test::makeSolidPicture(11, 50, 10, 200, 90));
    EXPECT_EQ(resampleSharp(photo, photo.width(), photo.height()), photo);
}

// The spread of the values a reduction leaves in what should be flat grey: detail finer than
// the target can hold must average out, not turn into coarser false patterns.
double spread(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double v = p.row(y)[3 * x + 1];
            sum += v;
            squares += v * v;
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

TEST(SharpResize, FineStripesAndAZonePlateReduceWithoutAliasing) {
    // One-pixel black and white stripes, reduced by 2 and by factors between whole ones. (Below
    // a factor of about 2 the stripes lie in the filter's transition band and leave a faint
    // ripple, as with any filter of limited width.)
    Picture stripes(1200, 300);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            for (int c = 0; c < 3; ++c)
                stripes.row(y)[3 * x + c] = (x & 1) ? 255 : 0;
    for (const int width : {347, 500, 600}) {
        SCOPED_TRACE(width);
        const Picture sharp = resampleSharp(stripes, width, 100);
        EXPECT_LE(spread(sharp, 3, 3, width - 3, 97), 1.0);
        // The bilinear resample samples single pixels: its result is far from flat.
        const Picture bilinear = resampleBilinear(stripes, width, 100);
        EXPECT_GT(spread(bilinear, 3, 3, width - 3, 97), 20.0);
    }

    // A zone plate, cos(pi r^2 / size): the local frequency grows with the radius and reaches
    // the source's own limit at the edge. Reduced four times, everything beyond 1.5 times the
    // target's limit (radius above 3/8 of the size) must come out flat.
    constexpr int kSize = 1024;
    Picture plate(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
            const double value = 127.5 + 127.5 * std::cos(std::numbers::pi * (dx * dx + dy * dy) / kSize);
            for (int c = 0; c < 3; ++c)
                plate.row(y)[3 * x + c] = std::uint8_t(std::lround(value));
        }
    const Picture reduced = resampleSharp(plate, kSize / 4, kSize / 4);
    const Picture bilinear = resampleBilinear(plate, kSize / 4, kSize / 4);
    // The corners of the reduction lie beyond that radius (and clear of the border's taps).
    constexpr int kTarget = kSize / 4, kCorner = 24;
    for (const auto [x0, y0] : {std::pair{4, 4}, std::pair{kTarget - 4 - kCorner, 4}, std::pair{4, kTarget - 4 - kCorner},
                                std::pair{kTarget - 4 - kCorner, kTarget - 4 - kCorner}})
    {
        EXPECT_LE(spread(reduced, x0, y0, x0 + kCorner, y0 + kCorner), 1.0) << x0 << "," << y0;
        EXPECT_GT(spread(bilinear, x0, y0, x0 + kCorner, y0 + kCorner), 20.0) << x0 << "," << y0;
    }
}

TEST(SharpResize, RefusesBadSizesAndStopsWhenCancelled) {
    const Picture photo = test::makePhotoLikePicture(64, 48);
    EXPECT_THROW(resampleSharp(photo, 0, 10), Error);
    EXPECT_THROW(resampleSharp(photo, 10, -1), Error);
    EXPECT_THROW(resampleSharp(Picture(), 10, 10), Error);
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(resampleSharp(photo, 32, 24, 2, &cancel), Cancelled);
}

} // namespace
} // namespace vistrel

/*
 * Checks resizing in place, the two resamplers behind it and the helpers that keep the aspect
 * ratio. The bilinear results are compared with exact fixed-point numbers, truncation included, so
 * a change in rounding shows. The step from the bilinear pass to the block average is tested by
 * passing in functions that throw. A resize that fails must leave the picture as it was, which
 * several tests check by comparing it with a copy.
 */
#include "imaging/resize.h"

#include "core/error.h"
#include "support/imaging_test_pictures.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace vistrel {
namespace {

using test::colourPicture;
using test::greyPicture;
using test::greyValues;

struct BilinearCase {
    const char* name;
    Picture source;
    int width;
    int height;
    std::vector<int> expected; // grey values of the result, row by row
};

// The parameter is an index into bilinearCases(), not the case itself.
class BilinearResample : public ::testing::TestWithParam<int> {};

// Positions count in units of 1/32768, with a step of (source side - 1) * 32768 / target side.
// From 4 to 2 that is 3 * 32768 / 2 = 49152, or 1.5 pixels, so the second value is (50 + 101) >> 1
// = 75. From 2 to 4 the step is a quarter pixel, and 255 gives 63, 127 and 191 after truncation.
// The list is built anew on each call.
std::vector<BilinearCase> bilinearCases() {
    return {
        // The last target pixel falls short of the source's last pixel.
        {"RowWidened", greyPicture(2, 1, {0, 255}), 4, 1, {0, 63, 127, 191}},
        // The own size samples at positions shrunk by (W - 1) / W.
        {"RowToOwnSize", greyPicture(2, 1, {0, 255}), 2, 1, {0, 127}},
        // xstep 49152: the second target pixel lies halfway between b and c.
        {"RowHalved", greyPicture(4, 1, {10, 50, 101, 250}), 2, 1, {10, 75}},
        {"ColumnWidened", greyPicture(1, 2, {0, 255}), 1, 4, {0, 63, 127, 191}},
        // One pixel: x2 = x1 and y2 = y1 with weight 0.
        {"SinglePixelSpread", greyPicture(1, 1, {77}), 3, 2, {77, 77, 77, 77, 77, 77}},
        // Both directions at once: steps 10922, weights truncated.
        {"SquareEnlarged",
         greyPicture(2, 2, {0, 100, 200, 255}),
         3,
         3,
         {0, 33, 66, 66, 94, 123, 133, 156, 179}},
        // A reduction samples four pixels and ignores the rest (8 -> 2: x = 0 and 3.5).
        {"RowReducedSamplesOnly", greyPicture(8, 1, {4, 255, 255, 40, 80, 255, 255, 255}), 2, 1, {4, 60}},
    };
}

TEST_P(BilinearResample, GivesTheFixedPointSamples) {
    // The vector is a temporary that dies at the end of this statement, so the case is moved into
    // an object of its own instead of being held by reference.
    const BilinearCase c = std::move(bilinearCases()[std::size_t(GetParam())]);
    SCOPED_TRACE(c.name);
    Picture picture = c.source;
    resizeTo(picture, c.width, c.height);
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    EXPECT_EQ(greyValues(picture), c.expected);
    // Equality with the direct call shows that resizeTo took the bilinear way and not the
    // fallback.
    EXPECT_EQ(resampleBilinear(c.source, c.width, c.height), picture);
}

// The range ends before the size of the list, so a case added there is run without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, BilinearResample, ::testing::Range(0, int(bilinearCases().size())),
                         [](const auto& info) {
                             // GoogleTest builds the test name from this text, so a case name must
                             // be unique and hold only letters, digits and underscores.
                             return std::string(bilinearCases()[std::size_t(info.param)].name);
                         });

TEST(Resize, ChannelsAreResampledAlike) {
    Picture picture = colourPicture(4, 1, {{10, 200, 0}, {20, 100, 255}, {40, 50, 1}, {0, 0, 0}});
    resizeTo(picture, 2, 1);
    EXPECT_EQ(test::pixelAt(picture, 0, 0), (test::Bgr{10, 200, 0}));
    // Per channel: (20 + 40) >> 1 = 30, (100 + 50) >> 1 = 75 and (255 + 1) >> 1 = 128.
    EXPECT_EQ(test::pixelAt(picture, 1, 0), (test::Bgr{30, 75, 128})); // (b + c) >> 1 per channel
}

TEST(Resize, ConstantPictureStaysConstantAtAnySize) {
    // The four weights of a sample must add up to exactly one: if any part were lost, the 255
    // channel would drop to 254 somewhere in the long pictures.
    for (auto [width, height] : {std::pair{1, 1}, {7, 3}, {640, 2}, {2, 480}}) {
        Picture picture = test::makeSolidPicture(5, 4, 9, 128, 255);
        resizeTo(picture, width, height);
        EXPECT_EQ(picture, test::makeSolidPicture(width, height, 9, 128, 255)) << width << "x" << height;
    }
}

TEST(Resize, RefusesTargetsBelowOnePixelAndEmptySources) {
    const Picture original = test::patternPicture(3, 2);
    for (auto [width, height] : {std::pair{0, 5}, {5, 0}, {-1, 3}}) {
        Picture picture = original;
        EXPECT_THROW(resizeTo(picture, width, height), Error) << width << "x" << height;
        // The size must be refused before the picture is touched.
        EXPECT_EQ(picture, original);
    }
    Picture empty;
    EXPECT_THROW(resizeTo(empty, 5, 5), Error);
    // One side of 0 is enough to make a source empty, even though the other side is 4.
    Picture noColumns(0, 4);
    EXPECT_THROW(resizeTo(noColumns, 5, 5), Error);
}

TEST(Resize, TargetBeyondThePictureLimitsReportsAnErrorAndKeepsThePicture) {
    const Picture original = test::patternPicture(3, 2);
    Picture picture = original;
    EXPECT_THROW(resizeTo(picture, Picture::kMaxSide + 1, 1), Error);
    // Here it is the product of the sides that is too large, unlike the line above, where one side
    // alone goes past the limit.
    EXPECT_THROW(resizeTo(picture, Picture::kMaxSide, Picture::kMaxSide), Error);
    EXPECT_EQ(picture, original);
}

Picture failWithBadAlloc(const Picture&, int, int) {
    throw std::bad_alloc();
}
Picture failWithError(const Picture&, int, int) {
    throw Error("no memory");
}

TEST(Resize, FallbackTakesOverWhenTheBilinearPassFails) {
    const Picture source = test::patternPicture(9, 7);
    for (auto primary : {&failWithBadAlloc, &failWithError}) {
        Picture picture = source;
        detail::resizeWithFallback(picture, 4, 5, primary, &resampleBlockAverage);
        ASSERT_EQ(picture.width(), 4);
        ASSERT_EQ(picture.height(), 5);
        // The reference comes from the untouched source, so the fallback must also have started
        // from the original pixels.
        EXPECT_EQ(picture, resampleBlockAverage(source, 4, 5));
    }
}

TEST(Resize, FallbackErrorsReachTheCallerAndKeepThePicture) {
    const Picture source = test::patternPicture(3, 3);
    Picture picture = source;
    // An Error from the fallback is passed on, as there is no third method to try.
    EXPECT_THROW(detail::resizeWithFallback(picture, 2, 2, &failWithBadAlloc, &failWithError), Error);
    EXPECT_EQ(picture, source);
}

struct BlockCase {
    const char* name;
    Picture source;
    int width;
    int height;
    std::vector<int> expected;
};

TEST(BlockAverageResample, AveragesTheBlockStartingAtTheNearestSourcePixel) {
    // In the Quarter row the first block holds 0, 10, 20 and 31, and 61 / 4 = 15.25 gives 15.
    const BlockCase cases[] = {
        // Blocks [0, 2) and [2, 3): nearest(1.5) is 2.
        {"ThreeToTwo", greyPicture(3, 1, {10, 20, 90}), 2, 1, {15, 90}},
        // 2 x 2 blocks, the average rounded.
        {"Quarter", greyPicture(4, 2, {0, 10, 100, 100, 20, 31, 100, 100}), 2, 1, {15, 100}},
        // Enlarging repeats source pixels.
        {"Doubled", greyPicture(2, 1, {30, 60}), 4, 1, {30, 30, 60, 60}},
        {"OneToMany", greyPicture(1, 1, {5}), 2, 3, {5, 5, 5, 5, 5, 5}},
        {"Column", greyPicture(1, 4, {0, 2, 8, 8}), 1, 2, {1, 8}},
    };
    for (const BlockCase& c : cases) {
        const Picture result = resampleBlockAverage(c.source, c.width, c.height);
        ASSERT_EQ(result.width(), c.width) << c.name;
        ASSERT_EQ(result.height(), c.height) << c.name;
        EXPECT_EQ(greyValues(result), c.expected) << c.name;
    }
}

TEST(BlockAverageResample, GivesTheRequestedSizeForAnySizePair) {
    // The pairs cover reducing and enlarging, including factors that don't divide evenly. Height
    // differs from width, so exchanged sides would be noticed.
    for (int sourceSide : {1, 2, 3, 7, 64})
        for (int targetSide : {1, 2, 5, 63, 130}) {
            const Picture source = test::patternPicture(sourceSide, sourceSide + 1);
            const Picture result = resampleBlockAverage(source, targetSide, targetSide + 2);
            EXPECT_EQ(result.width(), targetSide);
            EXPECT_EQ(result.height(), targetSide + 2);
        }
}

TEST(AspectRules, DropTheFractionOfTheScaledSide) {
    struct Case {
        int given, width, height, expectedHeightForWidth, expectedWidthForHeight;
    };
    // In the first row 1000 * 3000 / 4000 = 750, and 1000 * 4000 / 3000 = 1333.3 drops to 1333. In
    // the second, 166.5 becomes 166 and 1501.5 becomes 1501, so nothing is rounded up.
    const Case cases[] = {
        {1000, 4000, 3000, 750, 1333},
        {500, 1000, 333, 166, 1501},
        {1000, 3000, 4000, 1333, 750},
        // The product is formed in 64 bits: 65536 * 65536 does not overflow.
        {65536, 65536, 65536, 65536, 65536},
        // A zero picture side gives 0 instead of dividing by zero.
        {100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heightForWidth(c.given, c.width, c.height), c.expectedHeightForWidth)
            << c.given << " on " << c.width << "x" << c.height;
        EXPECT_EQ(widthForHeight(c.given, c.width, c.height), c.expectedWidthForHeight)
            << c.given << " on " << c.width << "x" << c.height;
    }
    // The product 2000000000 * 65536 fits 64 bits but not an int, so the result stops at the
    // largest int instead of wrapping round.
    EXPECT_EQ(heightForWidth(2000000000, 1, 65536), 2147483647); // limited to the int range
}

} // namespace
} // namespace vistrel

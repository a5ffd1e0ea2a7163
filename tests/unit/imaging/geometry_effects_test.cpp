/*
 * Checks mirror, water-level and quarter-turn effects on small grey pictures whose pixel values
 * number their places, so an expected list shows where each pixel went. Flips and water levels
 * change the picture in place, while rotations return a new one with width and height swapped.
 * Larger patterned pictures then check that the operations agree with each other, without lists
 * written by hand.
 */
#include "imaging/geometry_effects.h"

#include "support/imaging_test_pictures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

using test::greyPicture;
using test::greyValues;

struct FlipCase {
    const char* name;
    void (*effect)(Picture&);
    int width;
    int height;
    // Both lists run row by row from the top left and need width * height values.
    std::vector<int> input;
    std::vector<int> expected;
};

// Writes each value to all three channels. Pixels are addressed as one unbroken run of three bytes
// each, with no padding between rows, so more values than pixels would write past the buffer.
Picture fromValues(int width, int height, const std::vector<int>& values) {
    Picture picture(width, height);
    for (std::size_t i = 0; i < values.size(); ++i)
        picture.data()[3 * i] = picture.data()[3 * i + 1] = picture.data()[3 * i + 2] =
            std::uint8_t(values[i]);
    return picture;
}

TEST(Flips, MoveEveryPixelToItsMirroredPlace) {
    // Despite its name, mirrorVertical swaps left and right: the row 1 2 3 becomes 3 2 1.
    // mirrorHorizontal swaps top and bottom. The same naming holds for the water levels, where the
    // horizontal one copies the upper rows downwards in reverse order.
    const FlipCase cases[] = {
        {"MirrorVertical", &mirrorVertical, 3, 2, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"MirrorVerticalEven", &mirrorVertical, 4, 1, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"MirrorHorizontal", &mirrorHorizontal, 2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        // The right half becomes the mirror image of the left half, the middle included.
        {"WaterVerticalOdd", &waterLevelVertical, 5, 1, {1, 2, 3, 4, 5}, {1, 2, 3, 2, 1}},
        {"WaterVerticalEven", &waterLevelVertical, 4, 1, {1, 2, 3, 4}, {1, 2, 2, 1}},
        {"WaterVerticalTwo", &waterLevelVertical, 2, 2, {1, 2, 3, 4}, {1, 1, 3, 3}},
        {"WaterVerticalOne", &waterLevelVertical, 1, 2, {7, 8}, {7, 8}},
        {"WaterHorizontalOdd", &waterLevelHorizontal, 1, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 2, 1}},
        {"WaterHorizontalEven",
         &waterLevelHorizontal,
         2,
         4,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 4, 3, 4, 1, 2}},
        {"WaterHorizontalOne", &waterLevelHorizontal, 2, 1, {7, 8}, {7, 8}},
    };
    for (const FlipCase& c : cases) {
        Picture picture = fromValues(c.width, c.height, c.input);
        c.effect(picture);
        EXPECT_EQ(greyValues(picture), c.expected) << c.name;
    }
}

TEST(Rotate, TurnsAQuarterIntoAPictureOfSwappedSize) {
    const Picture source = greyPicture(3, 2,
                                       {1, 2, 3, //
                                        4, 5, 6});
    const Picture clockwise = rotateClockwise(source);
    ASSERT_EQ(clockwise.width(), 2);
    ASSERT_EQ(clockwise.height(), 3);
    // The left column, read from the bottom up, becomes the top row: 4 1. In general the new pixel
    // (x, y) comes from the old (y, height - 1 - x).
    EXPECT_EQ(greyValues(clockwise), (std::vector<int>{4, 1, 5, 2, 6, 3}));
    const Picture counter = rotateCounterClockwise(source);
    ASSERT_EQ(counter.width(), 2);
    ASSERT_EQ(counter.height(), 3);
    // Here the right column, read from the top down, becomes the top row: 3 6.
    EXPECT_EQ(greyValues(counter), (std::vector<int>{3, 6, 2, 5, 1, 4}));
}

class RotateSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RotateSizes, QuarterTurnsAddUp) {
    const auto [width, height] = GetParam();
    const Picture original = test::patternPicture(width, height);
    // Going there and back catches pixels lost at tile borders, but would also pass if both
    // directions were exchanged. The fixed lists above settle the direction.
    EXPECT_EQ(rotateCounterClockwise(rotateClockwise(original)), original);
    EXPECT_EQ(rotateClockwise(rotateCounterClockwise(original)), original);
    EXPECT_EQ(rotateClockwise(rotateClockwise(rotateClockwise(rotateClockwise(original)))), original);
    // Half a turn is both flips.
    Picture flipped = original;
    mirrorVertical(flipped);
    mirrorHorizontal(flipped);
    // Two quarter turns move (x, y) to (width - 1 - x, height - 1 - y), which is what the two
    // flips do together, in either order.
    EXPECT_EQ(rotateClockwise(rotateClockwise(original)), flipped);
    EXPECT_EQ(rotateCounterClockwise(rotateCounterClockwise(original)), flipped);
}

// Sizes around the rotation's 64-pixel tiles, odd sides and the smallest pictures.
INSTANTIATE_TEST_SUITE_P(Sizes, RotateSizes,
                         ::testing::Values(std::pair{0, 0}, std::pair{0, 3}, std::pair{1, 1}, std::pair{4, 2},
                                           std::pair{1, 9}, std::pair{63, 65}, std::pair{129, 67}, std::pair{130, 7},
                                           std::pair{64, 128}));

TEST(Flips, TwiceGivesTheOriginal) {
    const Picture original = test::patternPicture(7, 6);
    for (void (*flip)(Picture&) : {&mirrorVertical, &mirrorHorizontal}) {
        Picture picture = original;
        flip(picture);
        // Without this check, a flip that did nothing would pass.
        EXPECT_NE(picture, original);
        flip(picture);
        EXPECT_EQ(picture, original);
    }
}

} // namespace
} // namespace vistrel

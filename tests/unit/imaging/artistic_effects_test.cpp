#include "imaging/artistic_effects.h"
#include "imaging/fake_hdr.h"

#include "support/imaging_test_pictures.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::greyPicture;
using test::greyValues;

TEST(Pixelate, BlocksTakeTheirTopLeftColourAndAreCutAtTheBorder) {
    struct Case {
        int blockSize;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {2, {1, 1, 3, 1, 1, 3, 7, 7, 9}},   {3, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {200, {1, 1, 1, 1, 1, 1, 1, 1, 1}},                                   // larger than the picture
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},   {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // below 1: nothing changes
    };
    for (const Case& c : cases) {
        Picture picture = greyPicture(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        pixelate(picture, c.blockSize);
        EXPECT_EQ(greyValues(picture), c.expected) << c.blockSize;
    }
}

TEST(Pixelate, KeepsAllThreeChannelsOfTheBlockColour) {
    Picture picture = test::patternPicture(5, 4);
    const test::Bgr corner = test::pixelAt(picture, 4, 2);
    pixelate(picture, 2);
    EXPECT_EQ(test::pixelAt(picture, 4, 3), corner);
}

TEST(TurnToSand, MovesBrightPixelsUpFromACopyWithLaterWritesWinning) {
    struct Case {
        const char* name;
        int height;
        std::vector<int> column; // a one-pixel-wide picture, top to bottom
        std::vector<int> expected;
    };
    const Case cases[] = {
        // White moves up by the full height 3; the place it left keeps its colour.
        {"WhiteRises", 3, {0, 0, 0, 255}, {255, 0, 0, 255}},
        // 128 rises by nearest(1.0039) = 1, white by 2; both land on row 0, the later write wins.
        {"LaterWriteWins", 2, {0, 128, 255}, {255, 128, 255}},
        // Too close to the top: nothing is written.
        {"StaysBelowTheTop", 5, {255, 0}, {255, 0}},
        {"BlackStays", 255, {0, 0, 0}, {0, 0, 0}},
        // A negative height would move pixels down; none is written below the picture.
        {"NegativeHeightStaysInside", -2, {0, 0, 255}, {0, 0, 255}},
        // Row 1 is overwritten with white first, then takes its own black from the copy.
        {"NegativeHeightReadsTheCopy", -1, {255, 0, 0, 0}, {255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Picture picture(1, int(c.column.size()));
        for (int y = 0; y < picture.height(); ++y) {
            std::uint8_t* p = picture.at(0, y);
            p[0] = p[1] = p[2] = std::uint8_t(c.column[std::size_t(y)]);
        }
        turnToSand(picture, c.height);
        EXPECT_EQ(greyValues(picture), c.expected) << c.name;
    }
}

TEST(FakeHdr, RaisesContrastThenSoftensByTheOwnSizeResample) {
    // Contrast 60: 0 stays 0, 255 stays 255; the own-size resample then gives 0 and 127.
    Picture line = greyPicture(2, 1, {0, 255});
    fakeHdr(line);
    EXPECT_EQ(greyValues(line), (std::vector<int>{0, 127}));
    // One pixel: 200 + (73 * 60) div 255 = 217, and the resample keeps a single pixel as it is.
    Picture dot = greyPicture(1, 1, {200});
    fakeHdr(dot);
    EXPECT_EQ(greyValues(dot), (std::vector<int>{217}));
    Picture empty;
    fakeHdr(empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace
} // namespace vistrel

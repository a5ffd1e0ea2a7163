/*
 * Checks five effects that compute a pixel from others near it, mostly against small grey pictures
 * worked out by hand. The main difference between them is which values they read: antialias and
 * splitBlur see results already written in the same pass, so their scan order is part of the
 * expected numbers, while smooth works from the old values. Pictures too small to have a pixel the
 * effect can change must come out as they went in.
 */
#include "imaging/neighbourhood_effects.h"

#include "support/imaging_test_pictures.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::greyPicture;
using test::greyValues;

TEST(Antialias, AveragesFourNeighboursReadingValuesAlreadyChanged) {
    Picture picture = greyPicture(4, 4,
                                  {10, 20, 30, 40,  //
                                   50, 0, 70, 80,   //
                                   90, 0, 110, 120, //
                                   130, 140, 150, 160});
    // The left and upper neighbours must be finished first. With old values only, (2,1) would be
    // (30 + 110 + 0 + 80) >> 2 = 55 instead of 63. The outer ring has no full set of neighbours
    // and stays.
    antialias(picture);
    // (1,1) = (20 + 0 + 50 + 70) >> 2 = 35; (2,1) uses the new left 35: (30 + 110 + 35 + 80) >> 2 = 63;
    // (1,2) uses the new up 35: (35 + 140 + 90 + 110) >> 2 = 93; (2,2) = (63 + 150 + 93 + 120) >> 2 = 106.
    EXPECT_EQ(greyValues(picture), (std::vector<int>{10, 20, 30, 40,   //
                                                     50, 35, 63, 80,   //
                                                     90, 93, 106, 120, //
                                                     130, 140, 150, 160}));
}

TEST(Antialias, PicturesUnderThreePixelsASideAreUnchanged) {
    // With fewer than three pixels on a side no pixel has neighbours all round, so nothing may
    // change.
    for (auto [width, height] : {std::pair{2, 5}, {5, 2}, {1, 1}}) {
        const Picture original = test::patternPicture(width, height);
        Picture picture = original;
        antialias(picture);
        EXPECT_EQ(picture, original) << width << "x" << height;
    }
}

TEST(Smooth, AveragesOldNeighboursWithThePixelStandingInAtTheBorder) {
    Picture picture = greyPicture(3, 3,
                                  {10, 20, 30, //
                                   40, 50, 60, //
                                   70, 80, 90});
    // Reading the new 27 above and the new 42 on the left would make the centre (42 + 60 + 27 +
    // 80) >> 2 = 52, so the expected 50 proves that old values are read.
    smooth(picture);
    // Top (20 + 10 + 30 + 50) >> 2 = 27, left (40 + 50 + 10 + 70) >> 2 = 42, centre from old
    // values (40 + 60 + 20 + 80) >> 2 = 50, right (50 + 60 + 30 + 90) >> 2 = 57,
    // bottom (70 + 90 + 50 + 80) >> 2 = 72. Corners stay.
    EXPECT_EQ(greyValues(picture), (std::vector<int>{10, 27, 30, 42, 50, 57, 70, 72, 90}));
}

TEST(Smooth, TwoColumnPictureUsesThePixelForTheMissingSide) {
    Picture picture = greyPicture(2, 3,
                                  {0, 100, //
                                   40, 80, //
                                   200, 8});
    // The same holds along the row: (1,1) uses the old 40 on its left. With the new 80 it would be
    // (80 + 80 + 100 + 8) >> 2 = 67, not 57.
    smooth(picture);
    // (0,1): left is itself: (40 + 80 + 0 + 200) >> 2 = 80; (1,1): (40 + 80 + 100 + 8) >> 2 = 57.
    EXPECT_EQ(greyValues(picture), (std::vector<int>{0, 100, 80, 57, 200, 8}));
}

TEST(Smooth, PicturesUnderTwoPixelsASideAndAllCornerPicturesAreUnchanged) {
    // In a 2 x 2 picture the four pixels are all corners, which smooth leaves alone.
    for (auto [width, height] : {std::pair{1, 5}, {5, 1}, {2, 2}}) {
        const Picture original = test::patternPicture(width, height);
        Picture picture = original;
        smooth(picture);
        EXPECT_EQ(picture, original) << width << "x" << height;
    }
}

// A 7-pixel line, distance 3. Samples: x 0..2 take themselves and x + 3; x = 3 takes 0 and 6;
// x = 4 takes 1 and W - x = 3; x = 5 takes 2 and 2; x = 6 takes 3 and 1. Values already
// blurred in this pass are read: x = 3 reads the new 15 at x = 0.
const std::vector<int> kLine = {0, 10, 20, 30, 40, 50, 60};
// The later values follow from the new ones: x = 3 is (15 + 60) >> 1 = 37, x = 4 is (25 + 37) >> 1
// = 31, x = 5 is (35 + 35) >> 1 = 35 and x = 6 is (37 + 25) >> 1 = 31.
const std::vector<int> kLineBlurred = {15, 25, 35, 37, 31, 35, 31};

TEST(SplitBlur, SamplesAtDistanceThreeAndReadsCurrentValuesAlongARow) {
    Picture row = greyPicture(7, 1, {0, 10, 20, 30, 40, 50, 60});
    splitBlur(row, 3);
    EXPECT_EQ(greyValues(row), kLineBlurred);
}

// The same line stood upright must give the same list, which would fail if width and height were
// mixed up in the border rule.
TEST(SplitBlur, SamplesRowsByTheSameRuleAsColumns) {
    Picture column = greyPicture(1, 7, {0, 10, 20, 30, 40, 50, 60});
    splitBlur(column, 3);
    EXPECT_EQ(greyValues(column), kLineBlurred);
}

TEST(SplitBlur, CombinesRowAndColumnSamples) {
    // Every sample of (0,0) in a 4 x 4 picture: rows 0 and 3, columns 0 and 3.
    Picture picture = greyPicture(4, 4,
                                  {100, 0, 0, 20, //
                                   0, 0, 0, 0,    //
                                   0, 0, 0, 0,    //
                                   40, 0, 0, 80});
    splitBlur(picture, 3);
    // The sum is 240, so the result is 60. The other pixels are 0, and a sample taken from one of
    // them would lower it.
    EXPECT_EQ(picture.at(0, 0)[0], (100 + 20 + 40 + 80) >> 2);
}

TEST(GaussianBlur, ConstantPicturesStayConstantAtEverySize) {
    for (int width = 1; width <= 8; ++width)
        for (int height = 1; height <= 8; ++height) {
            // On a flat picture any loss in the weights or any darkness drawn in from beyond the
            // border shows at once. Three different channel values also reveal channels being
            // mixed.
            Picture picture = test::makeSolidPicture(width, height, 7, 99, 201);
            gaussianBlur(picture);
            EXPECT_EQ(picture, test::makeSolidPicture(width, height, 7, 99, 201)) << width << "x" << height;
        }
}

TEST(Emboss, MixesEachPixelWithTheInvertedPixelThreeRightOneDown) {
    Picture picture = greyPicture(5, 3,
                                  {100, 110, 120, 130, 140, //
                                   10, 20, 30, 40, 60,      //
                                   0, 0, 0, 250, 0});
    // Only x = 0 and 1 in rows 0 and 1 have a partner at (x + 3, y + 1) inside 5 x 3; the
    // remaining pixels keep their values.
    emboss(picture);
    // (0,0) = ((255 - 40) + 100) >> 1 = 157, (1,0) = ((255 - 60) + 110) >> 1 = 152,
    // (0,1) = ((255 - 250) + 10) >> 1 = 7, (1,1) = ((255 - 0) + 20) >> 1 = 137.
    EXPECT_EQ(greyValues(picture), (std::vector<int>{157, 152, 120, 130, 140, //
                                                     7, 137, 30, 40, 60,      //
                                                     0, 0, 0, 250, 0}));
}

TEST(Emboss, PicturesThreeWideOrOneHighAreUnchanged) {
    // With a width of 3 or a height of 1, no pixel has a partner three to the right and one down.
    for (auto [width, height] : {std::pair{3, 6}, {9, 1}}) {
        const Picture original = test::patternPicture(width, height);
        Picture picture = original;
        emboss(picture);
        EXPECT_EQ(picture, original) << width << "x" << height;
    }
}

} // namespace
} // namespace vistrel

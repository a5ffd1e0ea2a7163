#include "core/error.h"
#include "core/probe_texts.h"
#include "core/visual_difference.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::makeGradientPicture;
using test::makeSolidPicture;

TEST(VisualDifference, EmptyOrMismatchedPicturesCannotBeCompared) {
    const Picture p = makeGradientPicture(4, 3);
    const struct {
        const char* name;
        Picture a, b;
    } cases[] = {
        {"first empty", Picture(), p},
        {"second empty", p, Picture()},
        {"both empty", Picture(), Picture()},
        {"zero width", Picture(0, 3), Picture(0, 3)},
        {"widths differ", p, makeGradientPicture(5, 3)},
        {"heights differ", p, makeGradientPicture(4, 2)},
        {"same pixel count, other shape", makeGradientPicture(6, 2), makeGradientPicture(4, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            visualDifference(c.a, c.b);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), probe_texts::kCannotCompareBitmaps);
        }
    }
}

TEST(VisualDifference, IsTheRootMeanSquareOfThePerPixelDistance) {
    const Picture gradient = makeGradientPicture(31, 17);
    EXPECT_EQ(visualDifference(gradient, gradient), 0.0);

    // One pixel black against white: sqrt(3 x 255^2).
    EXPECT_DOUBLE_EQ(visualDifference(makeSolidPicture(1, 1, 0, 0, 0), makeSolidPicture(1, 1, 255, 255, 255)),
                     std::sqrt(3.0 * 255 * 255));

    // Two pixels, one differing by 10 in one channel: sqrt(100 / 2), divided by pixels, not channels.
    Picture a = makeSolidPicture(2, 1, 50, 60, 70);
    Picture b = a;
    b.at(1, 0)[2] += 10;
    EXPECT_DOUBLE_EQ(visualDifference(a, b), std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(visualDifference(b, a), std::sqrt(50.0));
}

TEST(VisualDifference, SumsLargePicturesWithoutOverflow) {
    // 9 million pixels of black against white: the sum (1.76e12) needs 64 bits, and the byte
    // count is no multiple of any block size the sum may work in.
    const Picture black = makeSolidPicture(3001, 2999, 0, 0, 0);
    const Picture white = makeSolidPicture(3001, 2999, 255, 255, 255);
    EXPECT_DOUBLE_EQ(visualDifference(black, white), std::sqrt(3.0 * 255 * 255));

    // A single differing pixel at the very end is still counted.
    Picture last = black;
    last.at(3000, 2998)[0] = 255;
    EXPECT_DOUBLE_EQ(visualDifference(black, last), std::sqrt(255.0 * 255 / (3001.0 * 2999)));
}

// Summed batch by batch as a decoder delivers rows: the same figure, exactly, whatever the
// batches, with rows reported twice or not at all before the end.
TEST(VisualDifference, FollowerGivesTheWholeFigure) {
    const Picture a = test::makePhotoLikePicture(1500, 700, 2);
    const Picture b = test::makePhotoLikePicture(1500, 700, 3);
    const double whole = visualDifference(a, b);
    for (const std::vector<int>& steps : {std::vector<int>{}, std::vector<int>{16, 32, 32, 48, 699},
                                          std::vector<int>{0, 1, 350, 349, 700, 900}}) {
        DifferenceFollower follower(a, b);
        for (const int rows : steps)
            follower.advance(rows);
        EXPECT_EQ(follower.finish(), whole);
    }
    EXPECT_THROW(DifferenceFollower(a, test::makePhotoLikePicture(700, 1500, 2)), Error);
}

// Strips added in any order give the whole figure exactly; with rows left out the figure is
// still the whole one; pictures that cannot be compared fail as the whole measure does.
TEST(VisualDifference, StripsInAnyOrderGiveTheWholeFigure) {
    const Picture a = test::makePhotoLikePicture(900, 500, 2);
    const Picture b = test::makePhotoLikePicture(900, 500, 3);
    const double whole = visualDifference(a, b);
    struct Strip {
        int first, end;
    };
    for (const std::vector<Strip>& strips :
         {std::vector<Strip>{{400, 500}, {0, 16}, {16, 400}}, std::vector<Strip>{{0, 250}}}) {
        StripDifference difference(a, b);
        for (const Strip& strip : strips)
            difference.add(strip.first, strip.end);
        EXPECT_EQ(difference.finish(), whole);
    }
    const Picture other = test::makePhotoLikePicture(500, 900, 2);
    StripDifference mismatched(a, other);
    mismatched.add(0, 100);
    EXPECT_THROW(mismatched.finish(), Error);
}

} // namespace
} // namespace vistrel

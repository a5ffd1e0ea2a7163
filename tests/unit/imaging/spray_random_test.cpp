#include "imaging/spray_random.h"

#include "support/imaging_test_pictures.h"

#include <gtest/gtest.h>

#include <set>

namespace vistrel {
namespace {

using test::greyPicture;
using test::greyValues;

// The generator is process-wide: every test starts it from a known state and puts the state it
// found back.
class SprayTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = sprayGeneratorState();
        setSprayGeneratorState(0);
    }
    void TearDown() override { setSprayGeneratorState(saved_); }

private:
    std::uint32_t saved_ = 0;
};

TEST_F(SprayTest, GeneratorFollowsTheLinearCongruentialSequence) {
    // s = s * 134775813 + 1 mod 2^32 from 0: 1, 134775814, 3698175007, 870078620.
    const std::uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u};
    // (s * 100) >> 32 for those states.
    const std::uint32_t draws[] = {0u, 3u, 86u, 20u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sprayRandom(100), draws[i]) << i;
        EXPECT_EQ(sprayGeneratorState(), states[i]) << i;
    }
    // The product needs 64 bits: (3698175007 * 0xFFFFFFFF) >> 32 = 3698175006.
    setSprayGeneratorState(134775814u);
    EXPECT_EQ(sprayRandom(0xFFFFFFFFu), 3698175006u);
    // A draw with range 0 yields 0 and still advances.
    EXPECT_EQ(sprayRandom(0), 0u);
    EXPECT_EQ(sprayGeneratorState(), 870078620u);
}

TEST_F(SprayTest, SpreadOneNeverMovesAPixelButDrawsThreeTimesPerPixel) {
    const Picture original = test::patternPicture(6, 5);
    for (int spread : {1, 0}) {
        setSprayGeneratorState(0);
        Picture picture = original;
        spray(picture, spread);
        EXPECT_EQ(picture, original) << spread;
        const std::uint32_t after = sprayGeneratorState();
        setSprayGeneratorState(0);
        for (int i = 0; i < 3 * 6 * 5; ++i)
            sprayRandom(0);
        EXPECT_EQ(after, sprayGeneratorState()) << spread;
    }
}

TEST_F(SprayTest, CopiesTheColourAtTheDrawnOffsetColumnByColumn) {
    // From state 0 with spread 4, the draws (r, t, u) per pixel in column order are
    // (0,0,0) (0,0,0) (1,0,0) (1,0,0) (0,0,0) (1,1,0): pixel (1,0) takes (2,1); pixel (1,1)
    // and pixel (2,1) would both take (2,2), outside the picture, so they stay.
    Picture picture = greyPicture(3, 2,
                                  {10, 20, 30, //
                                   40, 50, 60});
    spray(picture, 4);
    EXPECT_EQ(greyValues(picture), (std::vector<int>{10, 60, 30, 40, 50, 60}));
}

TEST_F(SprayTest, OnlySpreadsColoursThePictureHadAndContinuesTheSequence) {
    const Picture original = test::patternPicture(20, 15);
    std::set<std::vector<int>> colours;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            const auto p = test::pixelAt(original, x, y);
            colours.insert({p[0], p[1], p[2]});
        }
    Picture first = original;
    spray(first, 6);
    EXPECT_NE(first, original);
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const auto p = test::pixelAt(first, x, y);
            EXPECT_EQ(colours.count({p[0], p[1], p[2]}), 1u) << x << "," << y;
        }
    // The generator is never reseeded: a second call continues the sequence and sprays
    // differently, while the same starting state repeats the first result.
    Picture second = original;
    spray(second, 6);
    EXPECT_NE(second, first);
    setSprayGeneratorState(0);
    Picture again = original;
    spray(again, 6);
    EXPECT_EQ(again, first);
}

} // namespace
} // namespace vistrel

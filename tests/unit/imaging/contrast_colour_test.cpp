/*
 * Checks the colour that stands out against a given one, and the conversions it rests on. The same
 * rule is tried on separate channels, on stored 32-bit colours and on QColor; stored values that
 * are not plain colours are first resolved to one, and only then is the contrast taken.
 */
#include "imaging/contrast_colour.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct ContrastCase {
    Rgb colour;
    Rgb expected;
};

class ContrastColourTest : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastColourTest, EachChannelMovesByHalfTheRange) {
    const ContrastCase& c = GetParam();
    EXPECT_EQ(contrastColour(c.colour), c.expected);
    // The same through the stored form and through QColor.
    EXPECT_EQ(contrastColour(colourOfRgb(c.colour)), colourOfRgb(c.expected));
    const QColor viaQt = contrastColour(QColor(c.colour.red, c.colour.green, c.colour.blue));
    EXPECT_EQ(viaQt, QColor(c.expected.red, c.expected.green, c.expected.blue));
}

// Each channel gains 128 and wraps at 256 without carrying into its neighbours: 200 + 128 = 328
// gives 72, while 10 gives 138 and 100 gives 228.
INSTANTIATE_TEST_SUITE_P(Table, ContrastColourTest,
                         ::testing::Values(ContrastCase{{255, 255, 255}, {127, 127, 127}},
                                           ContrastCase{{0, 0, 0}, {128, 128, 128}},
                                           ContrastCase{{200, 10, 100}, {72, 138, 228}},
                                           ContrastCase{{128, 128, 128}, {0, 0, 0}},
                                           ContrastCase{{255, 0, 127}, {127, 128, 255}}));

TEST(ContrastColour, StoredColoursAreBgrWithRedInTheLowByte) {
    EXPECT_EQ(rgbOfColour(0x000000FF), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgbOfColour(0x00FF0000), (Rgb{0, 0, 255}));
    EXPECT_EQ(colourOfRgb(Rgb{1, 2, 3}), 0x00030201);
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x00030201);
    EXPECT_EQ(toQColor(0x00030201), QColor(1, 2, 3));
}

TEST(ContrastColour, SystemAndInvalidColoursResolveBeforeTheContrast) {
    // The system's window text is black; window background white.
    EXPECT_EQ(rgbOfColour(kWindowTextColour), (Rgb{0, 0, 0}));
    // As 32 bits this is 0xFF000008: the top byte 0xFF marks a system colour and the low part, 8,
    // is its number.
    EXPECT_EQ(kWindowTextColour, -16777208);
    EXPECT_EQ(rgbOfColour(std::int32_t(0xFF000005u)), (Rgb{255, 255, 255}));
    EXPECT_EQ(contrastColour(kWindowTextColour), colourOfRgb(Rgb{128, 128, 128}));
    EXPECT_EQ(contrastColour(std::int32_t(0xFF000005u)), colourOfRgb(Rgb{127, 127, 127}));
    // An invalid colour (-1, as a pixel read outside a picture) and unknown system numbers
    // count as black.
    EXPECT_EQ(contrastColour(-1), colourOfRgb(Rgb{128, 128, 128}));
    EXPECT_EQ(rgbOfColour(std::int32_t(0xFF0000C8u)), (Rgb{0, 0, 0}));
    // The top byte is neither 0 nor 0xFF, so the value counts as black; its lower three bytes are
    // not taken as a colour.
    EXPECT_EQ(rgbOfColour(std::int32_t(0x12345678u)), (Rgb{0, 0, 0}));
    EXPECT_EQ(contrastColour(QColor()), QColor(128, 128, 128));
}

} // namespace
} // namespace vistrel

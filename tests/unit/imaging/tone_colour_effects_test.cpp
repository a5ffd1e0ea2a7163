/*
 * Checks per-pixel tone and colour effects against hand-worked channel values. Some effects change
 * a picture in place; solarize and posterize read a source and write to a scratch picture. The
 * table tests build a picture, run the effect and compare pixels, naming the case on failure. The
 * others fix the amounts that must change nothing, the limits of thresholds and steps, and the use
 * of one picture as both source and scratch.
 */
#include "imaging/colour_effects.h"
#include "imaging/tone_effects.h"

#include "support/imaging_test_pictures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

using test::Bgr;
using test::colourPicture;
using test::pixelAt;

// The effect takes only the picture, so a lambda binds the amount within its row, while effects
// without an amount are stored as plain function pointers.
struct PixelCase {
    const char* name;
    std::function<void(Picture&)> effect;
    // Channels run blue, green, red: pure red is {0, 0, 255}. The order matters for blackWhite,
    // which weights the channels differently.
    Bgr input;
    Bgr expected;
};

// One pixel in, one pixel out: the formulas, their truncation toward zero and their clamping.
TEST(PixelMaps, FollowTheirFormulas) {
    const PixelCase cases[] = {
        // Contrast 255 maps v to clamp(2v - 127).
        {"Contrast255", [](Picture& p) { contrast(p, 255); }, {0, 127, 128}, {0, 127, 129}},
        {"Contrast255Clamps", [](Picture& p) { contrast(p, 255); }, {200, 255, 10}, {255, 255, 0}},
        // d = (77 * 100) div 255 = 30 below 127, (73 * 100) div 255 = 28 above.
        {"Contrast100", [](Picture& p) { contrast(p, 100); }, {50, 200, 127}, {20, 228, 127}},
        {"Contrast0", [](Picture& p) { contrast(p, 0); }, {3, 130, 250}, {3, 130, 250}},
        // 100 + (155 * 100) div 255 = 160; 255 stays.
        {"Lightness100", [](Picture& p) { lightness(p, 100); }, {100, 255, 0}, {160, 255, 100}},
        // A negative batch amount truncates toward zero: 100 + (-15500 div 255) = 40.
        {"LightnessNegative", [](Picture& p) { lightness(p, -100); }, {100, 255, 0}, {40, 255, 0}},
        // 200 - (20000 div 255) = 122.
        {"Darkness100", [](Picture& p) { darkness(p, 100); }, {200, 0, 255}, {122, 0, 155}},
        {"Darkness255", [](Picture& p) { darkness(p, 255); }, {200, 1, 255}, {0, 0, 0}},
        {"DarknessHugeClamps", [](Picture& p) { darkness(p, 1000); }, {200, 1, 255}, {0, 0, 0}},
        // g = 100: 100 + (-1000 div 255) = 97 and 100 + (1000 div 255) = 103.
        {"Saturate100", [](Picture& p) { saturate(p, 100); }, {90, 100, 110}, {97, 100, 103}},
        // Amount 0 gives the grey value (R + G + B) div 3 = 70 div 3.
        {"Saturate0", [](Picture& p) { saturate(p, 0); }, {10, 20, 40}, {23, 23, 23}},
        {"Saturate255", [](Picture& p) { saturate(p, 255); }, {10, 20, 40}, {10, 20, 40}},
        // A batch amount above 255 pushes away from grey and clamps.
        {"SaturateHugeClamps", [](Picture& p) { saturate(p, 1000); }, {0, 85, 255}, {0, 4, 255}},
        {"SaturateHugeClampsBothSides", [](Picture& p) { saturate(p, 1000); }, {0, 100, 200}, {0, 100, 255}},
        // nearest(0.3 R + 0.59 G + 0.11 B): white stays, red 76.5 goes to the even 76.
        {"BlackWhiteOfWhite", &blackWhite, {255, 255, 255}, {255, 255, 255}},
        {"BlackWhiteOfRed", &blackWhite, {0, 0, 255}, {76, 76, 76}},
        {"BlackWhiteOfGreen", &blackWhite, {0, 255, 0}, {150, 150, 150}},
        {"BlackWhiteOfBlue", &blackWhite, {255, 0, 0}, {28, 28, 28}},
        // 0.3 * 15 = 4.5 goes to the even 4, 0.3 * 5 = 1.5 to the even 2.
        {"BlackWhiteTiesToEven", &blackWhite, {0, 0, 15}, {4, 4, 4}},
        {"BlackWhiteTiesToEvenUp", &blackWhite, {0, 0, 5}, {2, 2, 2}},
        {"Invert", &invertColours, {0, 100, 255}, {255, 155, 0}},
    };
    for (const PixelCase& c : cases) {
        Picture picture = colourPicture(1, 1, {c.input});
        c.effect(picture);
        EXPECT_EQ(pixelAt(picture, 0, 0), c.expected) << c.name;
    }
}

// The neutral amount is 0 for contrast, lightness and darkness, where the added term vanishes, but
// 255 for saturate, where g + ((v - g) * 255 div 255) = v. Inverting twice gives 255 - (255 - v) =
// v.
TEST(PixelMaps, NeutralAmountsLeaveAPictureUnchanged) {
    const Picture original = test::patternPicture(17, 5);
    const std::pair<const char*, std::function<void(Picture&)>> neutral[] = {
        {"Contrast0", [](Picture& p) { contrast(p, 0); }},
        {"Lightness0", [](Picture& p) { lightness(p, 0); }},
        {"Darkness0", [](Picture& p) { darkness(p, 0); }},
        {"Saturate255", [](Picture& p) { saturate(p, 255); }},
        {"InvertTwice",
         [](Picture& p) {
             invertColours(p);
             invertColours(p);
         }},
    };
    for (const auto& [name, effect] : neutral) {
        // A fresh copy per effect keeps one failure from spoiling the input of the next.
        Picture picture = original;
        effect(picture);
        EXPECT_EQ(picture, original) << name;
    }
}

TEST(Solarize, InvertsPixelsAboveTheThresholdIntoTheScratchPicture) {
    // Averages (integer): 100, 100 (301 div 3), 101, 0.
    const Picture source =
        colourPicture(4, 1, {{100, 100, 100}, {100, 100, 101}, {100, 101, 102}, {0, 0, 0}});
    Picture scratch = test::patternPicture(9, 9); // any old content and size is replaced
    solarize(source, scratch, 100);
    EXPECT_EQ(scratch, colourPicture(4, 1, {{100, 100, 100}, {100, 100, 101}, {155, 154, 153}, {0, 0, 0}}));
    EXPECT_EQ(source, colourPicture(4, 1, {{100, 100, 100}, {100, 100, 101}, {100, 101, 102}, {0, 0, 0}}));

    // The comparison is strict: an average of 100 was kept at threshold 100 and is inverted at 99,
    // giving 255 - 100 = 155.
    solarize(source, scratch, 99);
    EXPECT_EQ(pixelAt(scratch, 0, 0), (test::Bgr{155, 155, 155}));

    const Picture pattern = test::patternPicture(13, 4);
    // No average of bytes exceeds 255, so nothing is inverted and the scratch becomes a plain
    // copy, going from 4 x 1 to 13 x 4.
    solarize(pattern, scratch, 255);
    EXPECT_EQ(scratch, pattern);
}

TEST(Posterize, RoundsEachChannelToAMultipleOfTheStepIntoTheScratchPicture) {
    const Picture source = colourPicture(2, 1, {{255, 50, 150}, {49, 51, 250}});
    // Default-constructed, so posterize itself has to give it the size of the source.
    Picture scratch;
    posterize(source, scratch, 100);
    // nearest(2.55) * 100 limited to 255; nearest(0.5) = 0; nearest(1.5) = 2; nearest(2.5) = 2.
    EXPECT_EQ(scratch, colourPicture(2, 1, {{255, 0, 200}, {0, 100, 200}}));
    EXPECT_EQ(source, colourPicture(2, 1, {{255, 50, 150}, {49, 51, 250}}));

    const Picture pattern = test::patternPicture(13, 4);
    for (int step : {1, 0, -7}) { // steps below 1 act as 1
        posterize(pattern, scratch, step);
        EXPECT_EQ(scratch, pattern) << step;
    }
}

// With input and output shared, an effect has to read a pixel before overwriting it and must not
// clear the picture first. In the posterize case 150 gives nearest(1.5) = 2 and so 200, while 49
// gives 0.
TEST(ScratchEffects, AcceptTheSourceAsTheirOwnScratch) {
    Picture picture = colourPicture(2, 1, {{255, 255, 255}, {0, 0, 0}});
    solarize(picture, picture, 100);
    EXPECT_EQ(picture, colourPicture(2, 1, {{0, 0, 0}, {0, 0, 0}}));
    Picture other = colourPicture(1, 1, {{150, 49, 0}});
    posterize(other, other, 100);
    EXPECT_EQ(other, colourPicture(1, 1, {{200, 0, 0}}));
}

} // namespace
} // namespace vistrel

#include "core/difference_map.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/probe_texts.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::makeGradientPicture;
using test::makePhotoLikePicture;
using test::makeSolidPicture;

using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

Colour pixel(const Picture& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2]};
}

double brightness(const Colour& c) {
    return 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2];
}

TEST(DifferenceMap, IdenticalPicturesGiveAnAllBlackMap) {
    for (const Picture& p : {makePhotoLikePicture(70, 45, 4), makeSolidPicture(3, 1, 255, 255, 255)}) {
        const DifferenceMap map = makeDifferenceMap(p, Picture(p));
        EXPECT_EQ(map.largest, 0);
        EXPECT_EQ(map.fullScale, 1);
        EXPECT_EQ(map.heat, makeSolidPicture(p.width(), p.height(), 0, 0, 0));
    }
}

TEST(DifferenceMap, LightsOnlyTheChangedPixel) {
    // One pixel of 300 changed, lighter in one channel and darker in another: its difference is
    // the larger of the two, and the other 299 pixels stay black.
    const Picture input = makeGradientPicture(20, 15);
    Picture output = input;
    std::uint8_t* changed = output.at(13, 4);
    changed[0] = std::uint8_t(changed[0] + 6);
    changed[2] = std::uint8_t(changed[2] - 40);
    const DifferenceMap map = makeDifferenceMap(input, output);
    EXPECT_EQ(map.largest, 40);
    // 299 of 300 pixels (99.67 %) do not differ, so the full scale is its least, 1.
    EXPECT_EQ(map.fullScale, 1);
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x)
            EXPECT_EQ(pixel(map.heat, x, y), (x == 13 && y == 4) ? kWhite : kBlack) << x << ", " << y;
}

TEST(DifferenceMap, FullScaleIsThe995thPermilleOfTheDifferences) {
    // 1000 pixels (40 x 25) with chosen differences, in pixel order (the rest differ by 0).
    struct Group {
        int count;
        int difference;
    };
    const struct {
        const char* name;
        std::vector<Group> groups;
        int fullScale, largest;
    } cases[] = {
        // 995 of 1000 pixels are within 50, only 990 within 10.
        {"five above the percentile", {{990, 10}, {5, 50}, {5, 200}}, 50, 200},
        // 994 within 10 is short of 99.5 %, so the next difference up is the scale.
        {"one short", {{994, 10}, {1, 60}, {5, 200}}, 60, 200},
        {"exactly 99.5 % within", {{995, 10}, {5, 255}}, 10, 255},
        {"every pixel the same difference", {{1000, 3}}, 3, 3},
        {"few differ", {{4, 90}}, 1, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected;
        for (const Group& g : c.groups)
            expected.insert(expected.end(), std::size_t(g.count), g.difference);
        expected.resize(1000, 0);
        // Each pixel's difference lies in a channel that rotates from pixel to pixel, with the
        // sign alternating; the next channel differs by half as much, which must not count.
        Picture input = makeSolidPicture(40, 25, 128, 128, 128);
        Picture output = input;
        for (int i = 0; i < 1000; ++i) {
            const int d = expected[std::size_t(i)];
            const int channel = i % 3;
            std::uint8_t* in = input.data() + 3 * i;
            std::uint8_t* out = output.data() + 3 * i;
            in[channel] = i % 2 ? 0 : 255;
            out[channel] = std::uint8_t(i % 2 ? d : 255 - d);
            out[(channel + 1) % 3] = std::uint8_t(128 + d / 2);
        }
        const DifferenceMap map = makeDifferenceMap(input, output);
        EXPECT_EQ(map.fullScale, c.fullScale);
        EXPECT_EQ(map.largest, c.largest);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(pixel(map.heat, i % 40, i / 40), heatColour(expected[std::size_t(i)], c.fullScale))
                << i;
    }
}

TEST(DifferenceMap, HeatRampRunsFromBlackToWhiteGrowingBrighter) {
    for (const int fullScale : {1, 2, 7, 100, 255}) {
        SCOPED_TRACE(fullScale);
        EXPECT_EQ(heatColour(0, fullScale), kBlack);
        EXPECT_EQ(heatColour(fullScale, fullScale), kWhite);
        EXPECT_EQ(heatColour(255, fullScale), kWhite);
        EXPECT_EQ(heatColour(-5, fullScale), kBlack);
        for (int d = 1; d <= fullScale; ++d)
            EXPECT_GT(brightness(heatColour(d, fullScale)), brightness(heatColour(d - 1, fullScale))) << d;
    }
    // The ramp passes through blue, red and yellow at its quarters.
    EXPECT_EQ(heatColour(25, 100), (Colour{255, 0, 0}));
    EXPECT_EQ(heatColour(50, 100), (Colour{0, 0, 255}));
    EXPECT_EQ(heatColour(75, 100), (Colour{0, 255, 255}));
}

TEST(DifferenceMap, ShowsAJpegRoundTrip) {
    // A real output: each pixel has its difference's colour, and the scale is the least
    // difference that 99.5 % of the pixels do not exceed.
    const Picture input = makePhotoLikePicture(160, 120, 9);
    const Picture output = decodeJpeg(encodeJpeg(input, {40, false}));
    const DifferenceMap map = makeDifferenceMap(input, output);
    int largest = 0, within = 0, withinLess = 0;
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x) {
            const std::uint8_t* a = input.at(x, y);
            const std::uint8_t* b = output.at(x, y);
            int d = 0;
            for (int ch = 0; ch < 3; ++ch)
                d = std::max(d, std::abs(int(a[ch]) - int(b[ch])));
            ASSERT_EQ(pixel(map.heat, x, y), heatColour(d, map.fullScale)) << x << ", " << y;
            largest = std::max(largest, d);
            within += d <= map.fullScale;
            withinLess += d < map.fullScale;
        }
    const int pixels = input.width() * input.height();
    EXPECT_EQ(map.largest, largest);
    EXPECT_GT(map.fullScale, 1);
    EXPECT_LT(map.fullScale, largest);
    EXPECT_GE(within * 1000, pixels * 995);
    EXPECT_LT(withinLess * 1000, pixels * 995);
}

TEST(DifferenceMap, EmptyOrMismatchedPicturesCannotBeCompared) {
    const Picture p = makeGradientPicture(4, 3);
    const struct {
        const char* name;
        Picture a, b;
    } cases[] = {
        {"first empty", Picture(), p},
        {"second empty", p, Picture()},
        {"heights differ", p, makeGradientPicture(4, 2)},
        {"same pixel count, other shape", makeGradientPicture(6, 2), p},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            makeDifferenceMap(c.a, c.b);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), probe_texts::kCannotCompareBitmaps);
        }
    }
}

TEST(DifferenceMap, StopsWhenCancelled) {
    const Picture p = makeGradientPicture(50, 50);
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(makeDifferenceMap(p, p, &cancel), Cancelled);
}

} // namespace
} // namespace vistrel

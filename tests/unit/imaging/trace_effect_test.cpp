/*
 * Checks an edge-marking effect that compares the nearest palette indices of neighbouring pixels
 * and paints pixels black where they differ. The palette lookup is tested against a full search,
 * and the later reference code relies on it. Hand-traced pictures fix the marking rule, then
 * literalTrace, a direct form of that rule, supplies the expected result for generated pictures.
 * The last tests cover high intensities and pictures that must stay unchanged.
 */
#include "imaging/trace_effect.h"

#include "support/imaging_test_pictures.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <set>

namespace vistrel {
namespace {

using test::Bgr;

// Squared distance, at most 3 * 255 * 255 = 195075; omitting the root does not change which colour
// is nearest.
int distance(const Bgr& a, const std::array<std::uint8_t, 3>& b) {
    int sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += (int(a[c]) - int(b[c])) * (int(a[c]) - int(b[c]));
    return sum;
}

TEST(TracePalette, HasTwoHundredFiftySixDistinctColours) {
    const auto& palette = tracePalette();
    // Repeated entries would collapse in the set and lower the count.
    const std::set<std::array<std::uint8_t, 3>> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), 256u);
}

TEST(TracePalette, LookupFindsTheNearestColourWithTheLowestIndexOnTies) {
    const auto& palette = tracePalette();
    // Steps of 5, 7 and 3 sample 52 * 37 * 86 = 165464 colours, each compared with all 256
    // entries.
    for (int b = 0; b < 256; b += 5)
        for (int g = 0; g < 256; g += 7)
            for (int r = 0; r < 256; r += 3) {
                const Bgr colour{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
                int best = 0;
                // Replacing best only on a strictly smaller distance keeps the lowest index on
                // ties.
                for (int i = 1; i < 256; ++i)
                    if (distance(colour, palette[std::size_t(i)]) <
                        distance(colour, palette[std::size_t(best)]))
                        best = i;
                ASSERT_EQ(nearestTracePaletteIndex(colour[0], colour[1], colour[2]), best)
                    << b << "," << g << "," << r;
            }
}

// Exact cube colours, so each has its own palette index. Marks are black.
constexpr Bgr A{0, 0, 255};
constexpr Bgr B{255, 0, 0};
constexpr Bgr C{0, 255, 0};
constexpr Bgr K{0, 0, 0};

struct TraceCase {
    const char* name;
    int width;
    int height;
    std::vector<Bgr> input;
    int intensity;
    std::vector<Bgr> expected;
};

// Fills row by row through data(), relying on three bytes per pixel and no gap between rows. More
// than width * height pixels would write past the picture.
Picture fromPixels(int width, int height, const std::vector<Bgr>& pixels) {
    Picture picture(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            picture.data()[3 * i + std::size_t(c)] = pixels[i][std::size_t(c)];
    return picture;
}

TEST(Trace, MarksEdgesByTheSeenAndTraceIndexRule) {
    // Forward pass, 4 x 3: (0,0)|(1,0) is the first edge: c = B, P marked. (1,0)|(2,0): P has
    // index c, so Q (2,0) is marked; the same for (1,1)|(2,1) and (1,1)|(1,2) (Q marked). (0,1)|(1,1):
    // P is not c, so P is marked. The backward pass (intensity 2) adds (3,2) and (2,2), whose
    // upper neighbours are C.
    const std::vector<Bgr> input = {A, B, C, C, //
                                    A, B, C, C, //
                                    A, A, A, A};
    const TraceCase cases[] = {
        {"ForwardOnly", 4, 3, input, 1, {K, B, K, C, K, B, K, C, A, K, A, A}},
        {"WithBackward", 4, 3, input, 2, {K, B, K, C, K, B, K, C, A, K, K, K}},
        // Two pixels wide: x = 0 alone forward, x = 1 alone backward.
        {"TwoWideForward", 2, 2, {A, B, A, A}, 1, {K, B, A, A}},
        {"TwoWideBackward", 2, 2, {A, B, A, A}, 2, {K, B, A, K}},
        {"IntensityZero", 2, 2, {A, B, A, A}, 0, {A, B, A, A}},
    };
    for (const TraceCase& c : cases) {
        Picture picture = fromPixels(c.width, c.height, c.input);
        trace(picture, c.intensity);
        EXPECT_EQ(picture, fromPixels(c.width, c.height, c.expected)) << c.name;
    }
}

// The rule written out literally, round by round, on the palette indices: the effect computes
// intensities of 2 and more as one forward and one backward pass and must match this.
Picture literalTrace(Picture picture, int intensity) {
    const int width = picture.width();
    const int height = picture.height();
    // Indices are taken once, before any marking, so a pixel painted black keeps its old index and
    // creates no new edges.
    std::vector<std::uint8_t> index(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            index[std::size_t(y * width + x)] = nearestTracePaletteIndex(p[0], p[1], p[2]);
        }
    // The first edge of the whole run sets both, and they carry through all rounds. Its P has an
    // index other than c, so a later round marks that same P again and repeated rounds add
    // nothing.
    bool seen = false;
    std::uint8_t c = 0;
    // P is the current pixel and Q its neighbour. An edge marks P, but once c is known, a P with
    // index c passes the mark to Q.
    auto edge = [&](int px, int py, int qx, int qy) {
        const std::uint8_t i = index[std::size_t(py * width + px)];
        const std::uint8_t j = index[std::size_t(qy * width + qx)];
        if (i == j)
            return;
        std::uint8_t* mark = picture.at(px, py);
        if (!seen) {
            c = j;
            seen = true;
        } else if (i == c) {
            mark = picture.at(qx, qy);
        }
        mark[0] = mark[1] = mark[2] = 0;
    };
    for (int round = 1; round <= intensity; ++round) {
        // P stops at column width - 3, so in pictures wider than 2 the last column is not looked
        // at. Width 2 would leave no column and uses x = 0 instead; at width 1 the bound is -2 and
        // nothing runs.
        for (int y = 0; y <= height - 2; ++y)
            for (int x = 0; x <= (width == 2 ? 0 : width - 3); ++x) {
                edge(x, y, x + 1, y);
                edge(x, y, x, y + 1);
            }
        if (round == 1)
            continue;
        // The mirrored pass compares with the left and upper neighbours and, for widths above 2,
        // never reaches column 0.
        for (int y = height - 1; y >= 1; --y)
            for (int x = width - 1; x >= (width == 2 ? 1 : 2); --x) {
                edge(x, y, x - 1, y);
                edge(x, y, x, y - 1);
            }
    }
    return picture;
}

// A picture of a few palette colours, so that edges are frequent and both rule branches run.
Picture fewColourPicture(int width, int height, std::uint32_t seed) {
    const Bgr colours[] = {A, B, C, {255, 255, 255}};
    Picture picture = test::patternPicture(width, height, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.at(x, y);
            // Remainders 0 to 3 give A and the others pick from all four colours, so A dominates.
            // The choice is made before the writes below replace the bytes it depends on.
            const Bgr& colour = colours[(p[0] ^ p[1]) % 7 < 4 ? 0 : p[2] % 4];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
        }
    return picture;
}

TEST(Trace, MatchesTheLiteralRoundByRoundRule) {
    // The sizes include the width 2 exception and width 3, where each pass visits a single column.
    for (auto [width, height] : {std::pair{2, 2}, {2, 5}, {3, 3}, {4, 3}, {9, 6}, {16, 11}})
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            const Picture original = fewColourPicture(width, height, seed);
            for (int intensity = 1; intensity <= 4; ++intensity) {
                Picture picture = original;
                trace(picture, intensity);
                EXPECT_EQ(picture, literalTrace(original, intensity))
                    << width << "x" << height << " seed " << seed << " intensity " << intensity;
            }
        }
}

TEST(Trace, IntensitiesTwoToFiveGiveTheSameResult) {
    const Picture original = test::makePhotoLikePicture(40, 30, 7);
    Picture two = original;
    trace(two, 2);
    // Without this check, an effect that did nothing would pass the loop below.
    EXPECT_NE(two, original);
    for (int intensity : {3, 4, 5, 1000000}) {
        Picture picture = original;
        trace(picture, intensity);
        EXPECT_EQ(picture, two) << intensity;
    }
}

TEST(Trace, OneColourAndSingleLinePicturesAreUnchanged) {
    // The solid pictures have no differing indices. In the 1 x 5 and 5 x 1 patterns neighbours may
    // differ, but a single column or row leaves both passes empty.
    const Picture cases[] = {test::makeSolidPicture(9, 7, 30, 160, 90), test::makeSolidPicture(2, 2, 0, 0, 0),
                             test::patternPicture(1, 5), test::patternPicture(5, 1)};
    for (const Picture& original : cases) {
        Picture picture = original;
        trace(picture, 5);
        EXPECT_EQ(picture, original);
    }
}

} // namespace
} // namespace vistrel

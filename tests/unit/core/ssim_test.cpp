#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/ssim.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::makeGradientPicture;
using test::makePhotoLikePicture;
using test::makeSolidPicture;

using Formula = std::function<int(int x, int y)>;

// A grey picture (blue = green = red, so luma is the grey value) from a formula, clamped to 0..255.
Picture grey(int width, int height, const Formula& f) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Clamped as an int before narrowing: a gradient value of 248 plus a noise of 8 is
            // 256, which would wrap to 0 as a byte.
            const auto v = std::uint8_t(std::clamp(f(x, y), 0, 255));
            std::uint8_t* px = p.at(x, y);
            px[0] = px[1] = px[2] = v;
        }
    return p;
}

Picture colour(int width, int height, const Formula& blue, const Formula& green, const Formula& red) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.at(x, y);
            px[0] = std::uint8_t(std::clamp(blue(x, y), 0, 255));
            px[1] = std::uint8_t(std::clamp(green(x, y), 0, 255));
            px[2] = std::uint8_t(std::clamp(red(x, y), 0, 255));
        }
    return p;
}

// Squares of 4 x 4 pixels, 40 and 200 in turn: (3, 0) gives 40, (4, 0) gives 200 and (4, 4) gives
// 40 again.
int checker(int x, int y) {
    return (x / 4 + y / 4) % 2 == 0 ? 40 : 200;
}

TEST(Ssim, MatchesADoublePrecisionReference) {
    // The expected figures are what tests/unit/core/ssim_reference.py printed (numpy, double
    // precision) for the same pictures; run it again after changing any of them.
    const struct {
        const char* name;
        Picture a, b;
        double expected;
    } cases[] = {
        {"gradient against noisy gradient", grey(32, 24, [](int x, int) { return x * 8; }),
         grey(32, 24, [](int x, int y) { return x * 8 + (x * 37 + y * 91) % 17 - 8; }), 0.935461771236},
        {"checkerboard against one shifted a pixel", grey(24, 20, checker),
         grey(24, 20, [](int x, int y) { return checker(x + 1, y); }), 0.490225465472},
        {"flat levels 100 and 110", grey(20, 20, [](int, int) { return 100; }),
         grey(20, 20, [](int, int) { return 110; }), 0.995476444091},
        {"7 x 5, smaller than the window", grey(7, 5, [](int x, int y) { return (x * 30 + y * 11) % 256; }),
         grey(7, 5, [](int x, int y) { return (x * 17 + y * 40) % 256; }), 0.627229722347},
        {"4 rows, an even window down", grey(30, 4, [](int x, int y) { return (x * x + y * 20) % 256; }),
         grey(30, 4, [](int x, int y) { return (x * x + y * 23 + 3) % 256; }), 0.918285260448},
        {"10 columns, an even window across",
         grey(10, 30, [](int x, int y) { return (y * 9 + x * x * 3) % 256; }),
         grey(10, 30, [](int x, int y) { return (y * 9 + x * x * 3 + x * y) % 256; }), -0.235865565987},
        {"colour pair",
         colour(
             16, 16, [](int x, int) { return x * 16; }, [](int, int y) { return y * 16; },
             [](int x, int y) { return (x * y) % 256; }),
         colour(
             16, 16, [](int x, int) { return (x * 16 + 9) % 256; }, [](int, int y) { return 255 - y * 16; },
             [](int x, int y) { return (x * y + x) % 256; }),
         -0.392722451820},
        {"1100 x 140, several bands and strips",
         grey(1100, 140, [](int x, int y) { return (x * x / 7 + y * 5) % 256; }),
         grey(1100, 140, [](int x, int y) { return (x * x / 7 + y * 5) % 256 + (x * 13 + y * 7) % 11 - 5; }),
         0.995953067608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance of 0.00001 leaves room for rounding; the test below asks for exact
        // equality where the pictures are the same.
        EXPECT_NEAR(structuralSimilarity(c.a, c.b), c.expected, 1e-5);
        // The measure is symmetric.
        EXPECT_NEAR(structuralSimilarity(c.b, c.a), c.expected, 1e-5);
    }
}

TEST(Ssim, APictureAgainstItselfIsExactlyOne) {
    const struct {
        const char* name;
        Picture p;
    } cases[] = {
        {"photo-like, several strips and bands", makePhotoLikePicture(1300, 200, 3)},
        {"flat white", makeSolidPicture(40, 30, 255, 255, 255)},
        {"flat black", makeSolidPicture(40, 30, 0, 0, 0)},
        {"one pixel", makeSolidPicture(1, 1, 9, 99, 199)},
        {"smaller than the window", makeGradientPicture(5, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(structuralSimilarity(c.p, c.p), 1.0);
        // The copy is a separate object, so the 1.0 cannot come merely from both arguments being
        // the same address.
        EXPECT_EQ(structuralSimilarity(c.p, Picture(c.p), 2), 1.0);
    }
}

TEST(Ssim, GivesTheSameFigureOnAnyNumberOfThreads) {
    // A JPEG round trip of a picture of several strips and bands; the strips are summed in a
    // fixed order, so the figure does not depend on how the work was shared out.
    const Picture input = makePhotoLikePicture(2100, 300, 5);
    const Picture output = decodeJpeg(encodeJpeg(input, {30, false}));
    const double one = structuralSimilarity(input, output, 1);
    // The round trip must have changed the picture noticeably but not beyond likeness; with a
    // figure of 1 the comparison of threads below would prove little.
    EXPECT_GT(one, 0.5);
    EXPECT_LT(one, 0.999);
    // Compared for exact equality, since floating-point sums can change with the order of adding.
    for (const int threads : {2, 3, 7, 0})
        EXPECT_EQ(structuralSimilarity(input, output, threads), one) << threads << " threads";
}

TEST(Ssim, EmptyOrMismatchedPicturesCannotBeCompared) {
    const Picture p = makeGradientPicture(12, 12);
    // The last case has 16 x 9 = 144 pixels against 12 x 12 = 144, so comparing pixel counts or
    // buffer sizes would not notice it.
    const struct {
        const char* name;
        Picture a, b;
    } cases[] = {
        {"first empty", Picture(), p},
        {"second empty", p, Picture()},
        {"zero height", Picture(12, 0), Picture(12, 0)},
        {"widths differ", p, makeGradientPicture(13, 12)},
        {"same pixel count, other shape", makeGradientPicture(16, 9), p},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            structuralSimilarity(c.a, c.b);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), probe_texts::kCannotCompareBitmaps);
        }
    }
}

TEST(Ssim, StopsWhenCancelled) {
    const Picture p = makePhotoLikePicture(600, 400, 2);
    // The flag is set before the call, so the outcome does not depend on timing.
    const std::atomic<bool> cancel{true};
    for (const int threads : {1, 2})
        EXPECT_THROW(structuralSimilarity(p, p, threads, &cancel), Cancelled) << threads << " threads";
    const std::atomic<bool> carryOn{false};
    EXPECT_EQ(structuralSimilarity(p, p, 2, &carryOn), 1.0);
}

// Measured by the decoding thread itself, strip by strip between batches of rows, or shared
// with helpers: the figure is bit for bit the whole pictures' one, whatever batches the rows
// come in and however the strips are shared out.
TEST(Ssim, FollowerGivesTheSameFigureHoweverTheStripsAreShared) {
    const Picture input = makePhotoLikePicture(700, 500, 4);
    const Bytes jpeg = encodeJpeg(input, {60, false});
    const double whole = structuralSimilarity(input, decodeJpeg(jpeg));
    Picture decoded;
    RowsReady rows;
    std::optional<SsimFollower> follower;
    int calls = 0;
    rows.onAllocated = [&] { follower.emplace(input, decoded); };
    rows.onRows = [&] {
        ++calls;
        follower->advance(rows.ready.load());
    };
    decodeJpeg(jpeg, decoded, nullptr, {}, &rows);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(follower->finish(), whole);

    // Rows reported in uneven steps, none at all before the end, and pictures shorter than the
    // window or than a strip.
    for (const auto& [width, height] : {std::pair{700, 500}, std::pair{40, 7}, std::pair{90, 70}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture a = makePhotoLikePicture(width, height, 6);
        const Picture b = decodeJpeg(encodeJpeg(a, {40, false}));
        SsimFollower stepped(a, b);
        for (const int rowsThere : {0, 3, 3, 80, 79, 200, 499})
            stepped.advance(std::min(rowsThere, height));
        EXPECT_EQ(stepped.finish(), structuralSimilarity(a, b));
        SsimFollower atTheEnd(a, b);
        EXPECT_EQ(atTheEnd.finish(), structuralSimilarity(a, b));
    }

    // Helpers on other threads taking strips as rows arrive, with the decoding thread measuring
    // too or only at the end: the strips are shared out differently each time, the figure is
    // the same.
    for (const bool decoderMeasures : {false, true}) {
        SCOPED_TRACE(decoderMeasures ? "decoder measures too" : "helpers only");
        Picture shared;
        RowsReady sharedRows;
        std::optional<SsimFollower> sharedFollower;
        std::vector<std::thread> helpers;
        sharedRows.onAllocated = [&] {
            sharedFollower.emplace(input, shared);
            for (int t = 0; t < 3; ++t)
                helpers.emplace_back([&] { sharedFollower->help(sharedRows); });
        };
        if (decoderMeasures)
            sharedRows.onRows = [&] { sharedFollower->advance(sharedRows.ready.load()); };
        decodeJpeg(jpeg, shared, nullptr, {}, &sharedRows);
        EXPECT_EQ(sharedFollower->finish(), whole);
        for (std::thread& helper : helpers)
            helper.join();
    }

    // A helper that is cancelled hands its failure to the owner; abandoned rows end the helpers.
    {
        std::atomic<bool> stop{true};
        SsimFollower cancelledHelp(input, input, &stop);
        RowsReady all;
        all.ready = 500;
        std::thread helper([&] { cancelledHelp.help(all); });
        helper.join();
        EXPECT_THROW(cancelledHelp.finish(), Cancelled);

        SsimFollower waiting(input, input);
        RowsReady none;
        std::thread stalled([&] { waiting.help(none); });
        none.abandon();
        stalled.join();
    }

    EXPECT_THROW(SsimFollower(input, makePhotoLikePicture(500, 700, 1)), Error);
    const std::atomic<bool> cancel{true};
    SsimFollower cancelled(input, input, &cancel);
    EXPECT_THROW(cancelled.advance(500), Cancelled);
}

// A follower stopped part way hands over the strips it measured; finishing from them gives the
// whole pictures' figure bit for bit, whatever part was measured and on however many threads.
// Progress of another size counts for nothing.
TEST(Ssim, FigureFinishedFromWhereAFollowerLeftOffIsTheWholeOne) {
    const Picture a = makePhotoLikePicture(900, 700, 5);
    const Picture b = decodeJpeg(encodeJpeg(a, {45, false}));
    const double whole = structuralSimilarity(a, b, 1);
    for (const int rowsThere : {0, 70, 74, 350, 700}) {
        SCOPED_TRACE(std::to_string(rowsThere) + " rows measured before the stop");
        SsimFollower follower(a, b);
        follower.advance(rowsThere);
        EXPECT_EQ(follower.complete(), rowsThere == 700);
        follower.stop();
        const SsimProgress left = follower.leaveOff();
        for (const int threads : {1, 3})
            EXPECT_EQ(structuralSimilarity(a, b, threads, nullptr, &left), whole) << threads << " threads";
    }
    // Helpers stopped while the rows are still coming leave whole strips only.
    SsimFollower follower(a, b);
    RowsReady rows;
    rows.ready = 300;
    std::thread helper([&] { follower.help(rows); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    follower.stop();
    helper.join();
    const SsimProgress left = follower.leaveOff();
    EXPECT_EQ(structuralSimilarity(a, b, 2, nullptr, &left), whole);

    SsimProgress otherSize = left;
    otherSize.width = 800;
    otherSize.stripSums.assign(otherSize.stripSums.size(), 0.0);
    otherSize.measured.assign(otherSize.measured.size(), 1);
    EXPECT_EQ(structuralSimilarity(a, b, 2, nullptr, &otherSize), whole);
}

} // namespace
} // namespace vistrel

#include "core/cancel_token.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/png_codec.h"
#include "core/ssimulacra2.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

const std::string kDataDir = std::string(VISTREL_SOURCE_DIR) + "/tests/data/ssimulacra2/";

Picture loadPng(const std::string& name) {
    std::ifstream file(kDataDir + name, std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return decodePng(bytes);
}

Picture jpegRoundTrip(const Picture& picture, int quality, ChromaSubsampling subsampling) {
    JpegEncodeSettings settings{quality, JpegEncoding(false, false, subsampling)};
    return decodeJpeg(encodeJpeg(picture, settings));
}

struct ReferencePair {
    std::string original, distorted, recipe;
    double score = 0;
};

// Every pair of scores.tsv: original, distorted, the reference score, how it was made.
std::vector<ReferencePair> referencePairs(const std::string& table) {
    std::ifstream file(kDataDir + table);
    std::vector<ReferencePair> pairs;
    std::string line;
    std::getline(file, line); // header
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        ReferencePair pair;
        std::string score;
        std::getline(fields, pair.original, '\t');
        std::getline(fields, pair.distorted, '\t');
        std::getline(fields, score, '\t');
        std::getline(fields, pair.recipe);
        pair.score = std::stod(score);
        pairs.push_back(pair);
    }
    return pairs;
}

// The published scorer's figures for JPEG, WebP, AVIF and blur at many strengths, on six
// photos; every one must be met within half a point.
TEST(Ssimulacra2, AgreesWithTheReferenceScorerOnEveryPair) {
    for (const std::string table : {"scores.tsv", "extra_scores.tsv"}) {
        const std::vector<ReferencePair> pairs = referencePairs(table);
        ASSERT_FALSE(pairs.empty()) << table;
        for (const ReferencePair& pair : pairs) {
            const double score = ssimulacra2(loadPng(pair.original), loadPng(pair.distorted));
            EXPECT_NEAR(score, pair.score, 0.5) << pair.distorted << " (" << pair.recipe << ")";
        }
    }
}

TEST(Ssimulacra2, IdenticalPicturesScoreHundredAndTheMapIsEmpty) {
    for (const Picture& picture :
         {test::makePhotoLikePicture(333, 217, 3), test::makeSolidPicture(8, 8, 0, 0, 0),
          test::makeSolidPicture(40, 9, 255, 255, 255)}) {
        Ssimulacra2Map map;
        EXPECT_EQ(ssimulacra2(picture, picture, 0, nullptr, &map), 100.0);
        ASSERT_EQ(map.width, picture.width());
        ASSERT_EQ(map.height, picture.height());
        EXPECT_EQ(*std::max_element(map.error.begin(), map.error.end()), 0.0f);
        const DifferenceMap heat = makeScoreHeatMap(map);
        EXPECT_EQ(heat.largest, 0);
        EXPECT_EQ(heat.heat.width(), picture.width());
    }
}

TEST(Ssimulacra2, FallsAsJpegQualityFalls) {
    const Picture photo = test::makePhotoLikePicture(400, 300, 11);
    double previous = 100.0;
    for (int quality : {98, 90, 75, 50, 25, 8}) {
        const double score = ssimulacra2(photo, jpegRoundTrip(photo, quality, ChromaSubsampling::S420));
        EXPECT_LT(score, previous) << "quality " << quality;
        previous = score;
    }
}

// Thin red lines on grey: 4:2:0 halves the colour resolution and smears them, which luma-only
// measures cannot see; the score must prefer 4:4:4 at every quality.
TEST(Ssimulacra2, SeesTheColourThatChromaSubsamplingLoses) {
    Picture picture = test::makeSolidPicture(256, 192, 128, 128, 128);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x + y / 16) % 4 == 0 || (y % 6 == 0 && x % 32 < 20)) {
                std::uint8_t* px = picture.at(x, y);
                px[0] = 30, px[1] = 40, px[2] = 220;
            }
    for (int quality : {95, 85, 70}) {
        const double full = ssimulacra2(picture, jpegRoundTrip(picture, quality, ChromaSubsampling::S444));
        const double halved = ssimulacra2(picture, jpegRoundTrip(picture, quality, ChromaSubsampling::S420));
        EXPECT_GT(full, halved + 2.0) << "quality " << quality;
    }
}

// The work is split in blocks of rows and columns; the sums are kept per block, so the figure
// must not depend on how many threads took the blocks. The size has several blocks each way,
// odd sides on every scale and a last scale of fewer than eight rows.
TEST(Ssimulacra2, SameScoreBitForBitOnAnyNumberOfThreads) {
    const Picture photo = test::makePhotoLikePicture(1100, 270, 5);
    const Picture jpeg = jpegRoundTrip(photo, 40, ChromaSubsampling::S420);
    Ssimulacra2Map one, four;
    const double onThread = ssimulacra2(photo, jpeg, 1, nullptr, &one);
    EXPECT_EQ(ssimulacra2(photo, jpeg, 4, nullptr, &four), onThread);
    EXPECT_EQ(ssimulacra2(photo, jpeg, 3), onThread);
    EXPECT_EQ(one.error, four.error);
}

TEST(Ssimulacra2, RefusesPicturesItCannotScore) {
    const Picture photo = test::makePhotoLikePicture(64, 48);
    struct Case {
        const char* what;
        Picture a, b;
    };
    const Case cases[] = {
        {"empty", Picture(), Picture()},
        {"one empty", photo, Picture()},
        {"different sizes", photo, test::makePhotoLikePicture(48, 64)},
        {"narrower than 8", test::makeSolidPicture(7, 30, 1, 2, 3), test::makeSolidPicture(7, 30, 1, 2, 3)},
        {"lower than 8", test::makeSolidPicture(30, 7, 1, 2, 3), test::makeSolidPicture(30, 7, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        try {
            ssimulacra2(c.a, c.b);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Cancelled&) {
            ADD_FAILURE() << c.what << ": cancelled";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()), "") << c.what;
        }
    }
    try {
        ssimulacra2(photo, test::makePhotoLikePicture(65, 48));
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("65 x 48"), std::string::npos) << error.what();
    }
}

TEST(Ssimulacra2, StopsWhenCancelled) {
    const Picture photo = test::makePhotoLikePicture(300, 200);
    CancelToken token;
    token.cancel();
    EXPECT_THROW(ssimulacra2(photo, photo, 2, token.flag()), Cancelled);
}

// The map shows where the damage is: a blurred square in one corner is bright there, the rest
// of the picture stays near zero; and since a pixel's value is what a picture with that error
// everywhere would weigh, the mean of the map, scored, is never below the score itself.
TEST(Ssimulacra2, ErrorMapLocatesTheDamage) {
    const Picture photo = test::makePhotoLikePicture(320, 240, 9);
    Picture damaged = photo;
    for (int y = 20; y < 80; ++y)
        for (int x = 200; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                damaged.at(x, y)[c] = std::uint8_t((photo.at(x - 1, y)[c] + photo.at(x + 1, y)[c] +
                                                    photo.at(x, y - 1)[c] + photo.at(x, y + 1)[c]) /
                                                   4);
    Ssimulacra2Map map;
    const double score = ssimulacra2(photo, damaged, 0, nullptr, &map);
    auto meanOver = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += map.error[std::size_t(y) * std::size_t(map.width) + std::size_t(x)];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    const double inside = meanOver(210, 30, 290, 70);
    const double far = meanOver(0, 120, 150, 240);
    EXPECT_GT(inside, 20 * far);
    EXPECT_LT(scoreOfWeightedError(inside), 80.0);
    EXPECT_GE(scoreOfWeightedError(meanOver(0, 0, 320, 240)), score - 1e-6);

    const DifferenceMap heat = makeScoreHeatMap(map);
    EXPECT_GT(heat.largest, 0);
    EXPECT_GE(heat.fullScale, 1);
    EXPECT_LE(heat.fullScale, heat.largest);
    EXPECT_EQ(heat.heat.at(5, 200)[0], 0); // undamaged: black
    EXPECT_NE(heat.heat.at(250, 50)[2], 0);
}

// The heat map's level is 2.55 x (100 - local score), drawn on the difference map's ramp; a
// hand-made map with 1 % of its pixels at a local score of 60 (level 102) and the rest at 100
// has its full scale there, since 99.5 % of the pixels do not reach it.
TEST(Ssimulacra2, HeatMapLevelIsTheLossOfLocalScore) {
    double low = 0, high = 1000;
    for (int i = 0; i < 100; ++i) {
        const double mid = (low + high) / 2;
        (scoreOfWeightedError(mid) > 60.0 ? low : high) = mid;
    }
    Ssimulacra2Map map;
    map.width = 100;
    map.height = 10;
    map.error.assign(1000, 0.0f);
    for (int x = 0; x < 10; ++x)
        map.error[std::size_t(x) * 100 + 7] = float(high);
    const DifferenceMap heat = makeScoreHeatMap(map);
    EXPECT_EQ(heat.largest, 102);
    EXPECT_EQ(heat.fullScale, 102);
    EXPECT_EQ(heat.heat.at(7, 3)[0], heatColour(102, 102)[0]);
    EXPECT_EQ(heat.heat.at(7, 3)[2], heatColour(102, 102)[2]);
    EXPECT_EQ(heat.heat.at(8, 3)[2], heatColour(0, 102)[2]);

    EXPECT_THROW(makeScoreHeatMap(Ssimulacra2Map{}), Error);
}

} // namespace
} // namespace vistrel

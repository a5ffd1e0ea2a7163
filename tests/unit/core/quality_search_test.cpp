#include "core/jpeg_codec.h"
#include "core/quality_search.h"
#include "core/ssim.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// Every byte from a xorshift generator: the hardest picture to compress.
Picture makeNoisePicture(int width, int height) {
    Picture p(width, height);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < p.byteSize(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p.data()[i] = std::uint8_t(state >> 24);
    }
    return p;
}

struct Sample {
    const char* name;
    Picture picture;
};

std::array<Sample, 3> samples() {
    return {Sample{"smooth gradient", test::makeGradientPicture(96, 64)},
            Sample{"noise", makeNoisePicture(96, 64)},
            Sample{"photo-like", test::makePhotoLikePicture(96, 64, 11)}};
}

// Index q: what quality q gives, found the slow way for every quality (index 0 unused).
using PerQuality = std::array<double, 101>;

// The encoders a search is run with: the two plain ones, and the other tables and samplings.
struct EncodingCase {
    const char* name;
    JpegEncoding encoding;
};
const EncodingCase kEncodings[] = {
    {"baseline", false},
    {"progressive", true},
    {"baseline, optimized, 4:4:4", JpegEncoding{false, true, ChromaSubsampling::S444}},
    {"progressive, 4:2:2", JpegEncoding{true, true, ChromaSubsampling::S422}},
};

TEST(QualitySearch, LargestQualityWithinASizeMatchesTryingEveryQuality) {
    for (const Sample& sample : samples()) {
        for (const EncodingCase& e : kEncodings) {
            const JpegEncoding& encoding = e.encoding;
            const bool progressive = encoding.progressive;
            SCOPED_TRACE(std::string(sample.name) + ", " + e.name);
            // A direct encode, not the search's own baseline-then-rewrite: the two must agree.
            PerQuality size{};
            for (int q = 1; q <= 100; ++q)
                size[q] = double(encodeJpeg(sample.picture, {q, encoding}).size());
            const auto expected = [&](double target) {
                int best = 0;
                for (int q = 1; q <= 100; ++q)
                    if (size[q] <= target)
                        best = q;
                return best;
            };
            // Sizes grow with the quality, except a few bytes back and forth on a tiny picture
            // like the gradient's. Where the qualities that fit are not all below those that do
            // not, a search can only promise a quality that fits next to one that does not.
            const auto fittingArePrefix = [&](double target) {
                bool tooLargeSeen = false;
                for (int q = 1; q <= 100; ++q) {
                    if (size[q] > target)
                        tooLargeSeen = true;
                    else if (tooLargeSeen)
                        return false;
                }
                return true;
            };
            // Sizes exactly at a quality's output and one byte short of it, between two
            // qualities, and beyond either end.
            std::vector<double> targets{size[1] - 1, 1, 0, -1, 1e12, size[100], size[100] - 1};
            for (const int q : {1, 2, 13, 50, 74, 99})
                targets.insert(targets.end(),
                               {size[q], size[q] - 1, std::floor((size[q] + size[q + 1]) / 2)});
            for (const double target : targets) {
                SCOPED_TRACE("target " + std::to_string(std::int64_t(target)));
                ChosenEncode kept;
                const QualityChoice choice =
                    largestQualityWithin(sample.picture, std::int64_t(target), encoding, nullptr, &kept);
                const int best = expected(target);
                // The files of the chosen quality come back, reached or not, and give the file a
                // direct encode writes.
                const Bytes direct = encodeJpeg(sample.picture, {choice.quality, encoding});
                EXPECT_EQ(kept.baseline, encodeJpeg(sample.picture, {choice.quality, sequentialFor(encoding)}));
                EXPECT_EQ(kept.output, progressive ? direct : Bytes());
                EXPECT_EQ(outputOf(ChosenEncode(kept), encoding), direct);
                EXPECT_TRUE(kept.decoded.empty());
                if (fittingArePrefix(target)) {
                    EXPECT_EQ(choice.quality, best == 0 ? 1 : best);
                    EXPECT_EQ(choice.reached, best != 0);
                } else if (choice.reached) {
                    EXPECT_LE(size[choice.quality], target);
                    if (choice.quality < 100)
                        EXPECT_GT(size[choice.quality + 1], target);
                } else {
                    EXPECT_EQ(choice.quality, 1);
                    EXPECT_GT(size[1], target);
                }
                EXPECT_EQ(double(choice.bytes), size[choice.quality]);
                // Never more encodes than halving the 101 answers takes.
                EXPECT_LE(choice.encodes, 7);
                EXPECT_EQ(choice.ssim, 0.0);
            }
        }
    }
}

TEST(QualitySearch, SmallestQualityReachingAnSsimMatchesTryingEveryQuality) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        PerQuality ssim{}, size{};
        for (int q = 1; q <= 100; ++q) {
            const Bytes jpeg = encodeJpeg(sample.picture, {q, false});
            size[q] = double(jpeg.size());
            ssim[q] = structuralSimilarity(sample.picture, decodeJpeg(jpeg));
        }
        // SSIM does not always grow with the quality (a few steps of a small picture go down
        // a little), and a binary search then finds a quality that reaches the figure right
        // after one that does not, though not always the smallest such. It is the smallest
        // whenever every quality above it reaches the figure too.
        const auto smallest = [&](double target) {
            for (int q = 1; q <= 100; ++q)
                if (ssim[q] >= target)
                    return q;
            return 0;
        };
        const auto reachedFromThereOn = [&](int from, double target) {
            for (int q = from; q <= 100; ++q)
                if (ssim[q] < target)
                    return false;
            return true;
        };
        std::vector<double> targets{0.0, -1.0, ssim[100], std::nextafter(ssim[100], 2.0), 1.0, 1.5};
        for (const int q : {1, 2, 30, 60, 85, 97})
            targets.insert(targets.end(),
                           {ssim[q], std::nextafter(ssim[q], 2.0), (ssim[q] + ssim[q + 1]) / 2});
        int exact = 0;
        for (const double target : targets) {
            SCOPED_TRACE("target " + std::to_string(target));
            ChosenEncode kept;
            const QualityChoice choice = smallestQualityReaching(sample.picture, LookTarget{LookMeasure::Ssim, target}, false, nullptr, 0, &kept);
            const int q = choice.quality;
            EXPECT_EQ(kept.baseline, encodeJpeg(sample.picture, {q, false}));
            EXPECT_TRUE(kept.output.empty());
            EXPECT_EQ(kept.decoded, decodeJpeg(kept.baseline));
            EXPECT_EQ(choice.ssim, ssim[q]);
            EXPECT_EQ(double(choice.bytes), size[q]);
            EXPECT_LE(choice.encodes, 7 + kSsimLocalScan - 1);
            EXPECT_GE(choice.encodes, 6);
            if (choice.reached) {
                EXPECT_GE(ssim[q], target);
            } else {
                EXPECT_EQ(q, 100);
                EXPECT_LT(ssim[100], target);
            }
            const int best = smallest(target);
            if (best == 0 || reachedFromThereOn(best, target)) {
                ++exact;
                EXPECT_EQ(q, best == 0 ? 100 : best);
                EXPECT_EQ(choice.reached, best != 0);
            }
        }
        // The figures at the ends (0, 1, beyond quality 100's) and most between them leave no
        // doubt about the answer.
        EXPECT_GE(exact, int(targets.size()) / 2);
    }
}

// A JPEG re-encoded near its own quality: the SSIM has a peak at that quality, above the
// qualities just over it, which a binary search alone steps over.
TEST(QualitySearch, SmallestQualityReachingFindsAPeakJustBelowTheBinarySearchsAnswer) {
    const Picture photo = test::makePhotoLikePicture(96, 64, 5);
    int scanned = 0;
    for (const int ownQuality : {50, 70, 80}) {
        SCOPED_TRACE("re-encoded from quality " + std::to_string(ownQuality));
        const Picture reencoded = decodeJpeg(encodeJpeg(photo, {ownQuality, false}));
        PerQuality ssim{};
        for (int q = 1; q <= 100; ++q)
            ssim[q] = structuralSimilarity(reencoded, decodeJpeg(encodeJpeg(reencoded, {q, false})));
        // The bisection on its own, replayed on the figures above.
        const auto bisection = [&](double target) {
            int low = 0, high = 101;
            while (high - low > 1) {
                const int q = (low + high) / 2;
                (ssim[q] >= target ? high : low) = q;
            }
            return high;
        };
        for (int q = ownQuality - 2; q <= ownQuality + kSsimLocalScan; ++q) {
            const double target = ssim[q];
            SCOPED_TRACE("target the figure of quality " + std::to_string(q));
            const int found = bisection(target);
            int expected = found;
            for (int below = std::max(1, found - kSsimLocalScan); below < found; ++below)
                if (ssim[below] >= target) {
                    expected = below;
                    break;
                }
            const QualityChoice choice = smallestQualityReaching(reencoded, LookTarget{LookMeasure::Ssim, target}, false);
            if (found == 101) {
                // The peak stands above every quality the bisection tried, up to 100: the
                // search is local and reports the goal missed.
                EXPECT_FALSE(choice.reached);
                EXPECT_EQ(choice.quality, 100);
                continue;
            }
            EXPECT_TRUE(choice.reached);
            EXPECT_EQ(choice.quality, expected);
            EXPECT_EQ(choice.ssim, ssim[expected]);
            EXPECT_LE(choice.encodes, 7 + kSsimLocalScan - 1);
            if (expected < found)
                ++scanned;
        }
    }
    // The pictures are chosen so that the peak lies behind the bisection's answer for some of
    // the figures; otherwise this test would show nothing.
    EXPECT_GT(scanned, 0);
}

// The SSIM search measures the pixels of the output's own subsampling, and what it keeps gives
// the file a direct encode with the output's settings writes (the progressive one by a rewrite).
TEST(QualitySearch, SmallestQualityReachingMeasuresTheOutputsEncoding) {
    const Picture picture = test::makePhotoLikePicture(96, 64, 11);
    for (const EncodingCase& e : kEncodings) {
        SCOPED_TRACE(e.name);
        ChosenEncode kept;
        const QualityChoice choice = smallestQualityReaching(picture, LookTarget{LookMeasure::Ssim, 0.97}, e.encoding, nullptr, 0, &kept);
        ASSERT_TRUE(choice.reached);
        const Bytes direct = encodeJpeg(picture, {choice.quality, e.encoding});
        EXPECT_EQ(kept.decoded, decodeJpeg(direct));
        EXPECT_EQ(choice.ssim, structuralSimilarity(picture, decodeJpeg(direct)));
        EXPECT_EQ(outputOf(std::move(kept), e.encoding), direct);
        if (choice.quality > 1) {
            const Picture below = decodeJpeg(encodeJpeg(picture, {choice.quality - 1, e.encoding}));
            EXPECT_LT(structuralSimilarity(picture, below), 0.97);
        }
    }
}

// Red lines one pixel wide on white: the colour edges 4:2:0 smears.
Picture makeRedLinesPicture(int width, int height) {
    Picture p = test::makeSolidPicture(width, height, 255, 255, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 3) {
            std::uint8_t* pixel = p.row(y) + 3 * x;
            pixel[0] = 20;  // blue
            pixel[1] = 30;  // green
            pixel[2] = 230; // red
        }
    return p;
}

// The search over the subsamplings gives what searching each one and comparing their files
// gives: within a size the closest look, for an SSIM the smallest file; and its kept files are
// the direct encode with the winning subsampling.
TEST(QualitySearch, SearchesOverEverySubsamplingKeepTheBestFile) {
    const Sample pictures[] = {{"photo-like", test::makePhotoLikePicture(96, 64, 11)},
                               {"red lines", makeRedLinesPicture(96, 64)}};
    std::set<ChromaSubsampling> winners;
    for (const Sample& sample : pictures)
        for (const bool progressive : {false, true}) {
            const JpegEncoding encoding = progressive;
            // Each subsampling's own answer, found by the plain searches.
            struct Own {
                ChromaSubsampling subsampling;
                QualityChoice size, ssim;
                std::int64_t sizeBytes = 0, ssimBytes = 0;
                double sizeSsim = 0;
            };
            const std::int64_t limit = std::int64_t(encodeJpeg(sample.picture, {60, encoding}).size());
            std::vector<Own> own;
            for (ChromaSubsampling s : {ChromaSubsampling::S420, ChromaSubsampling::S422, ChromaSubsampling::S444}) {
                JpegEncoding tried = encoding;
                tried.subsampling = s;
                Own o{s, largestQualityWithin(sample.picture, limit, tried), smallestQualityReaching(sample.picture, LookTarget{LookMeasure::Ssim, 0.97}, tried)};
                const Bytes sized = encodeJpeg(sample.picture, {o.size.quality, tried});
                o.sizeBytes = std::int64_t(sized.size());
                o.sizeSsim = structuralSimilarity(sample.picture, decodeJpeg(sized));
                o.ssimBytes = std::int64_t(encodeJpeg(sample.picture, {o.ssim.quality, tried}).size());
                own.push_back(o);
            }
            const Own* bestLook = nullptr;
            const Own* smallest = nullptr;
            for (const Own& o : own) {
                if (o.size.reached && (!bestLook || o.sizeSsim > bestLook->sizeSsim))
                    bestLook = &o;
                if (o.ssim.reached && (!smallest || o.ssimBytes < smallest->ssimBytes))
                    smallest = &o;
            }
            ASSERT_TRUE(bestLook && smallest);
            SCOPED_TRACE(std::string(sample.name) + (progressive ? ", progressive" : ", baseline"));

            ChosenEncode kept;
            QualityChoice choice = largestQualityWithinAnySubsampling(sample.picture, limit, encoding, nullptr, 0, &kept);
            JpegEncoding won = encoding;
            won.subsampling = choice.subsampling;
            EXPECT_EQ(choice.subsampling, bestLook->subsampling);
            EXPECT_EQ(choice.quality, bestLook->size.quality);
            EXPECT_DOUBLE_EQ(choice.ssim, bestLook->sizeSsim);
            EXPECT_EQ(kept.decoded, decodeJpeg(encodeJpeg(sample.picture, {choice.quality, won})));
            EXPECT_EQ(outputOf(std::move(kept), won), encodeJpeg(sample.picture, {choice.quality, won}));
            winners.insert(choice.subsampling);

            kept = ChosenEncode();
            choice = smallestQualityReachingAnySubsampling(sample.picture, LookTarget{LookMeasure::Ssim, 0.97}, encoding, nullptr, 0, &kept);
            won.subsampling = choice.subsampling;
            EXPECT_EQ(choice.subsampling, smallest->subsampling);
            EXPECT_EQ(choice.quality, smallest->ssim.quality);
            EXPECT_EQ(outputOf(std::move(kept), won), encodeJpeg(sample.picture, {choice.quality, won}));
            winners.insert(choice.subsampling);
        }
    // The pictures are chosen so that more than one subsampling wins somewhere; otherwise this
    // test would show nothing of the choice.
    EXPECT_GT(winners.size(), 1u);
}

TEST(QualitySearch, StopsWhenCancelled) {
    const Picture p = test::makePhotoLikePicture(96, 64);
    const std::atomic<bool> cancel{true};
    for (const bool progressive : {false, true})
        EXPECT_THROW(largestQualityWithin(p, 5000, progressive, &cancel), Cancelled);
    EXPECT_THROW(smallestQualityReaching(p, LookTarget{LookMeasure::Ssim, 0.9}, false, &cancel), Cancelled);
    EXPECT_THROW(largestQualityWithinAnySubsampling(p, 5000, true, &cancel), Cancelled);
    EXPECT_THROW(smallestQualityReachingAnySubsampling(p, LookTarget{LookMeasure::Ssim, 0.9}, true, &cancel), Cancelled);
}

} // namespace
} // namespace vistrel

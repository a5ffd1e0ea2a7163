// The best format for a goal: compared against each format's own search, the winner is the
// smallest file reaching an SSIM, or the closest look within a size; when no format meets the
// goal, the nearest miss.
#include "core/best_format.h"
#include "core/ssim.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

constexpr EncodeFormat kFormats[] = {EncodeFormat::Jpeg, EncodeFormat::Webp, EncodeFormat::Avif};

const EncodeRequest kRequest{EncodeFormat::Jpeg, 0, true, nullptr, EncodeEffort{4, 9, 0}};

EncodeRequest in(EncodeFormat format) {
    EncodeRequest request = kRequest;
    request.format = format;
    return request;
}

double ssimOf(const Picture& picture, EncodeFormat format, const Bytes& file) {
    return structuralSimilarity(picture, decodeEncoded(format, file));
}

TEST(BestFormat, TheSmallestFileReachingAnSsimWins) {
    const Picture picture = test::makePhotoLikePicture(160, 120, 6);
    for (double figure : {0.9, 0.97}) {
        SCOPED_TRACE(figure);
        const BestFormat best = bestFormatReaching(picture, kRequest, figure);
        ASSERT_TRUE(best.found.choice.reached);
        EXPECT_GE(best.ssim, figure);
        EXPECT_DOUBLE_EQ(best.ssim, ssimOf(picture, best.format, best.found.file));
        for (EncodeFormat format : kFormats) {
            const FormatChoice own = smallestFormatQualityReaching(picture, in(format), figure);
            if (own.choice.reached)
                EXPECT_LE(best.found.file.size(), own.file.size()) << encodeFormatName(format);
        }
    }
    // Out of reach for every format: the highest figure any of them gets.
    const BestFormat missed = bestFormatReaching(picture, kRequest, 1.0);
    EXPECT_FALSE(missed.found.choice.reached);
    for (EncodeFormat format : kFormats)
        EXPECT_GE(missed.ssim, smallestFormatQualityReaching(picture, in(format), 1.0).choice.ssim);
}

TEST(BestFormat, TheClosestLookWithinASizeWins) {
    const Picture picture = test::makePhotoLikePicture(160, 120, 6);
    const std::int64_t limit = 3000;
    const BestFormat best = bestFormatWithin(picture, kRequest, limit);
    ASSERT_TRUE(best.found.choice.reached);
    EXPECT_LE(std::int64_t(best.found.file.size()), limit);
    for (EncodeFormat format : kFormats) {
        const FormatChoice own = largestFormatQualityWithin(picture, in(format), limit);
        if (own.choice.reached)
            EXPECT_GE(best.ssim, ssimOf(picture, format, own.file)) << encodeFormatName(format);
    }
    // Nothing fits: the smallest file of all.
    const BestFormat missed = bestFormatWithin(picture, kRequest, 10);
    EXPECT_FALSE(missed.found.choice.reached);
    for (EncodeFormat format : kFormats)
        EXPECT_LE(missed.found.file.size(), largestFormatQualityWithin(picture, in(format), 10).file.size());
}

} // namespace
} // namespace vistrel

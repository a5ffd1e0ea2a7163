// The probe in the format chosen: JPEG is today's probe byte for byte; WebP and AVIF readouts
// describe their own file; goal searches in both formats find the quality their goal asks for.
#include "core/format_probe.h"
#include "core/format_quality_search.h"
#include "core/photo_load.h"
#include "core/readout_texts.h"
#include "core/ssim.h"
#include "core/visual_difference.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The C locale keeps number formatting the same on every machine, so the expected texts do not
// depend on the user's settings.
const QLocale kLocale = QLocale::c();

// Runs both entry points with the same arguments and compares file, pixels, texts and SSIM, so
// choosing JPEG through the format probe may not change any of these.
TEST(FormatProbe, JpegIsTheCompressionProbeItself) {
    const Picture picture = test::makePhotoLikePicture(200, 120, 2);
    for (bool progressive : {false, true}) {
        const ProbeResult direct = runCompressionProbe(picture, picture, 55, progressive, 40, kLocale);
        const ProbeResult chosen = runFormatProbe(EncodeFormat::Jpeg, picture, picture, 55, progressive, 40, kLocale);
        EXPECT_EQ(chosen.jpeg, direct.jpeg);
        EXPECT_EQ(chosen.decoded, direct.decoded);
        EXPECT_EQ(chosen.ratioText, direct.ratioText);
        EXPECT_EQ(chosen.differenceText, direct.differenceText);
        EXPECT_EQ(chosen.ssim, direct.ssim);
    }
}

// Loads the probe's file as a user would and works out each readout again from it. A readout taken
// from a JPEG or from the undecoded source would differ.
TEST(FormatProbe, WebpAndAvifReadoutsDescribeTheirOwnFile) {
    const Picture picture = test::makePhotoLikePicture(200, 120, 2);
    for (EncodeFormat format : {EncodeFormat::Webp, EncodeFormat::Avif}) {
        SCOPED_TRACE(encodeFormatName(format));
        const ProbeResult result = runFormatProbe(format, picture, picture, 60, true, 70, kLocale);
        // The field is named jpeg but holds the chosen format's file here. The loader has only the
        // bytes to go by, so the kind it reports comes from their content.
        const LoadedPhoto file = loadPhoto(result.jpeg);
        EXPECT_EQ(file.kind, format == EncodeFormat::Webp ? PictureKind::Webp : PictureKind::Avif);
        EXPECT_EQ(result.decoded, file.picture);
        // Whole kilobytes, rounded down: a file of 5000 bytes reads as 4. The ratio text below is
        // built from this rounded number and the 70 KB passed in as the input's size.
        EXPECT_EQ(result.outputKb, int(result.jpeg.size() / 1024));
        EXPECT_EQ(result.ratioText, ratioText(70, result.outputKb, kLocale));
        EXPECT_EQ(result.differenceText, differenceText(visualDifference(picture, file.picture), kLocale));
        ASSERT_TRUE(result.ssim.has_value());
        EXPECT_DOUBLE_EQ(*result.ssim, structuralSimilarity(picture, file.picture));
    }
}

// For each goal the answer must sit exactly on the boundary: it meets the goal and its neighbour
// does not. Goals out of reach must give the end of the scale that comes nearest, 1 for a size and
// 100 for a look, together with a file.
TEST(FormatQualitySearch, GoalsFindTheBoundaryQualityOrTheNearestEnd) {
    const Picture picture = test::makePhotoLikePicture(160, 100, 9);
    for (EncodeFormat format : {EncodeFormat::Webp, EncodeFormat::Avif}) {
        SCOPED_TRACE(encodeFormatName(format));
        // Quality 0 is a placeholder: the searches choose their own, and the two helpers below set
        // it on a copy, so the request itself stays unchanged.
        const EncodeRequest request{format, 0, false, nullptr, EncodeEffort{4, 9, 0}};
        const auto encodedSize = [&](int quality) {
            EncodeRequest at = request;
            at.quality = quality;
            Bytes file;
            encodePicture(picture, at, file);
            return std::int64_t(file.size());
        };
        const auto ssimAt = [&](int quality) {
            EncodeRequest at = request;
            at.quality = quality;
            Bytes file;
            encodePicture(picture, at, file);
            return structuralSimilarity(picture, decodeEncoded(format, file));
        };

        // A size between those of two qualities: the larger of them fits, the next does not.
        const std::int64_t limit = (encodedSize(50) + encodedSize(70)) / 2;
        const FormatChoice within = largestFormatQualityWithin(picture, request, limit);
        EXPECT_TRUE(within.choice.reached);
        EXPECT_LE(std::int64_t(within.file.size()), limit);
        EXPECT_EQ(within.choice.bytes, std::int64_t(within.file.size()));
        // One quality higher has to go over the limit, otherwise the search stopped too early.
        EXPECT_GT(encodedSize(within.choice.quality + 1), limit) << within.choice.quality;
        // Halving the range of 100 qualities needs at most seven steps, as 2^7 = 128 covers it and
        // 2^6 = 64 does not. A search that tried quality after quality would fail here.
        EXPECT_LE(within.choice.encodes, 7);

        // Midway between two measured figures, again to keep the answer away from both ends.
        const double figure = (ssimAt(40) + ssimAt(80)) / 2;
        const FormatChoice reaching = smallestFormatQualityReaching(picture, request, {LookMeasure::Ssim, figure});
        EXPECT_TRUE(reaching.choice.reached);
        EXPECT_GE(reaching.choice.ssim, figure);
        EXPECT_DOUBLE_EQ(reaching.choice.ssim, structuralSimilarity(picture, reaching.decoded));
        // One quality lower has to miss the figure, which shows that the answer is the smallest
        // quality that reaches it.
        EXPECT_LT(ssimAt(reaching.choice.quality - 1), figure) << reaching.choice.quality;

        // No encoded picture fits in 10 bytes, so the search has to fall back to quality 1 and
        // still hand back that file.
        const FormatChoice tooSmall = largestFormatQualityWithin(picture, request, 10);
        EXPECT_FALSE(tooSmall.choice.reached);
        EXPECT_EQ(tooSmall.choice.quality, 1);
        EXPECT_EQ(std::int64_t(tooSmall.file.size()), encodedSize(1));
        const FormatChoice unreachable = smallestFormatQualityReaching(picture, request, {LookMeasure::Ssim, 1.0});
        EXPECT_FALSE(unreachable.choice.reached);
        EXPECT_EQ(unreachable.choice.quality, 100);
        EXPECT_FALSE(unreachable.file.empty());
    }
}

} // namespace
} // namespace vistrel

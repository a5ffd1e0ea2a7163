// Encode for a goal: every caller's one way to a file. Checked against each format's own search
// and codec: the best format wins as the goal orders them, metadata counts against a size, a
// fixed quality is the codec's own file, and what the result says of its file is true.
#include "core/encode_goal.h"

#include "core/format_quality_search.h"
#include "core/format_registry.h"
#include "core/jpeg_codec.h"
#include "core/ssim.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// One effort for the goal encode and for the searches and codecs it is checked against. The tests
// compare file sizes and whole files, so a different effort on either side would compare unlike
// encodes.
constexpr EncodeEffort kFastAv1{4, 9, 0};

// The tests that let the formats compete pass {} as the format, which is the enum's zero value and
// only fills the slot, since bestFormat is what they ask for. The other tests name one format and
// leave bestFormat false.
GoalRequest requestFor(EncodeGoal goal, EncodeFormat format = EncodeFormat::Jpeg, bool bestFormat = false) {
    GoalRequest request;
    request.goal = goal;
    request.format = format;
    request.bestFormat = bestFormat;
    request.effort = kFastAv1;
    return request;
}

// The quality stays 0 because the format searches this is handed to pick the quality themselves.
// The null pointer means no metadata, matching the goal requests in the tests that use it.
EncodeRequest in(EncodeFormat format) { return EncodeRequest{format, 0, true, nullptr, kFastAv1}; }

// Measures from the file's bytes, so the figure owes nothing to what the encode reports about
// itself.
double ssimOf(const Picture& picture, EncodeFormat format, const Bytes& file) {
    return structuralSimilarity(picture, decodeEncoded(format, file));
}

// Checks the competition against each format searched alone: the winner may be no larger than any
// file that also reaches the figure. The second half asks for an SSIM of 1.0, which no format is
// expected to reach, and there the highest SSIM has to win instead of the smallest file.
TEST(EncodeForGoal, TheSmallestFileReachingAnSsimWinsAmongTheFormats) {
    const Picture picture = test::makePhotoLikePicture(160, 120, 6);
    for (double figure : {0.9, 0.97}) {
        SCOPED_TRACE(figure);
        const GoalEncode best = encodeForGoal(picture, requestFor(EncodeGoal::smallestReaching(figure), {}, true));
        ASSERT_TRUE(best.choice.reached);
        ASSERT_TRUE(best.ssim);
        EXPECT_GE(*best.ssim, figure);
        // The reported SSIM has to be that of the file handed back, not of some other candidate
        // the search tried on its way.
        EXPECT_DOUBLE_EQ(*best.ssim, ssimOf(picture, best.format, best.file));
        EXPECT_EQ(best.choice.bytes, std::int64_t(best.file.size()));
        for (const OutputFormatInfo& format : outputFormats()) {
            const FormatChoice own = smallestFormatQualityReaching(picture, in(format.format), {LookMeasure::Ssim, figure});
            // A format that misses the figure is left out of the comparison: its file may well be
            // smaller, but it does not meet the goal.
            if (own.choice.reached)
                EXPECT_LE(best.file.size(), own.file.size()) << format.name;
        }
    }
    // Out of reach for every format: the highest figure any of them gets.
    const GoalEncode missed = encodeForGoal(picture, requestFor(EncodeGoal::smallestReaching(1.0), {}, true));
    // A miss still has to carry its SSIM, since the loop below dereferences it and compares it
    // with the nearest miss of each format.
    EXPECT_FALSE(missed.choice.reached);
    for (const OutputFormatInfo& format : outputFormats())
        EXPECT_GE(*missed.ssim,
                  smallestFormatQualityReaching(picture, in(format.format), {LookMeasure::Ssim, 1.0}).choice.ssim);
}

// The mirror of the test above: the size is the bound and SSIM decides the winner. With a limit of
// 10 bytes nothing fits, and the order turns round so that the smallest file wins.
TEST(EncodeForGoal, TheClosestLookWithinASizeWinsAmongTheFormats) {
    const Picture picture = test::makePhotoLikePicture(160, 120, 6);
    const std::int64_t limit = 3000;
    const GoalEncode best = encodeForGoal(picture, requestFor(EncodeGoal::largestWithin(limit), {}, true));
    ASSERT_TRUE(best.choice.reached);
    EXPECT_LE(std::int64_t(best.file.size()), limit);
    for (const OutputFormatInfo& format : outputFormats()) {
        const FormatChoice own = largestFormatQualityWithin(picture, in(format.format), limit);
        // A format whose smallest file is still over the limit returns that file with reached
        // false. It could look better than the winner only by breaking the limit, so it does not
        // count.
        if (own.choice.reached)
            EXPECT_GE(*best.ssim, ssimOf(picture, format.format, own.file)) << format.name;
    }
    // Nothing fits: the smallest file of all.
    const GoalEncode missed = encodeForGoal(picture, requestFor(EncodeGoal::largestWithin(10), {}, true));
    EXPECT_FALSE(missed.choice.reached);
    for (const OutputFormatInfo& format : outputFormats())
        EXPECT_LE(missed.file.size(), largestFormatQualityWithin(picture, in(format.format), 10).file.size());
}

// Runs each format alone with the same metadata and limit. If the search weighed the picture
// without its metadata, it would settle on a quality whose finished file goes over the limit.
TEST(EncodeForGoal, ASizeCountsTheMetadataTheFileCarries) {
    const Picture picture = test::makePhotoLikePicture(200, 150, 3);
    PhotoMetadata metadata;
    // The profile and the comment below come to 3500 bytes, so a file that stores both as they are
    // has roughly 5500 of its 9000 bytes left for the picture.
    metadata.icc.assign(3000, 7); // a profile larger than the smaller files themselves
    metadata.comments.push_back(Bytes(500, 'c'));
    for (const OutputFormatInfo& format : outputFormats()) {
        SCOPED_TRACE(format.name);
        GoalRequest request = requestFor(EncodeGoal::largestWithin(9000), format.format);
        // The request holds a pointer, so the metadata has to outlive the encode.
        request.metadata = &metadata;
        const GoalEncode found = encodeForGoal(picture, request);
        ASSERT_TRUE(found.choice.reached);
        EXPECT_LE(found.file.size(), 9000u);
        // The quality above the answer would not have fitted with the same metadata.
        GoalRequest above = requestFor(EncodeGoal(found.choice.quality + 1), format.format);
        // The neighbouring quality has to carry the same metadata, or its file would be smaller
        // and could fit after all.
        above.metadata = &metadata;
        // 100 is the top of the scale. If the search stops there, no higher quality exists to
        // compare with, and the request built for 101 is never encoded.
        if (found.choice.quality < 100)
            EXPECT_GT(encodeForGoal(picture, above).file.size(), 9000u);
        if (format.format == EncodeFormat::Jpeg)
            EXPECT_EQ(readJpegMetadata(found.file).icc, metadata.icc);
    }
}

// A goal made from a plain number fixes the quality and leaves nothing to search. The result must
// equal a direct call of the codec byte for byte, and 0 is raised to 1, the lowest quality.
TEST(EncodeForGoal, AFixedQualityIsTheCodecsOwnFileAndDecodedOnRequest) {
    const Picture picture = test::makePhotoLikePicture(96, 64, 2);
    for (const OutputFormatInfo& format : outputFormats()) {
        SCOPED_TRACE(format.name);
        GoalRequest request = requestFor(EncodeGoal(0), format.format);
        // Asks for the pixels along with the file. They are compared below with a fresh decode of
        // that same file.
        request.keepDecoded = true;
        const GoalEncode found = encodeForGoal(picture, request);
        EXPECT_EQ(found.choice.quality, 1) << "0 encodes as 1";
        EXPECT_TRUE(found.choice.reached);
        Bytes own;
        // JPEG has its own entry point here because the request's JPEG encoding has to reach the
        // codec, and the EncodeRequest of the other branch is given no such settings.
        if (format.format == EncodeFormat::Jpeg)
            own = encodeJpeg(picture, JpegEncodeSettings{1, request.jpeg});
        else
            encodePicture(picture, EncodeRequest{format.format, 1, true, nullptr, kFastAv1}, own);
        EXPECT_EQ(found.file, own);
        EXPECT_EQ(found.decoded, decodeEncoded(format.format, found.file));
    }
}

// The search may change the subsampling but nothing else of the encoding asked for. Encoding again
// with the chosen quality and subsampling must therefore give the same bytes, progressive or not.
TEST(EncodeForGoal, AJpegSearchWritesTheEncodingsFileWithTheChosenSubsampling) {
    const Picture picture = test::makePhotoLikePicture(120, 90, 5);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        GoalRequest request = requestFor(EncodeGoal::smallestReaching(0.95));
        request.goal.bestSubsampling = true;
        // Starts from 4:2:0, which bestSubsampling allows the search to replace.
        request.jpeg = JpegEncoding(progressive, true, ChromaSubsampling::S420);
        request.keepDecoded = true;
        const GoalEncode found = encodeForGoal(picture, request);
        JpegEncoding written = request.jpeg;
        // The answer's subsampling takes the place of the requested one; the rest of the encoding
        // stays as requested.
        written.subsampling = found.choice.subsampling;
        EXPECT_EQ(found.file, encodeJpeg(picture, JpegEncodeSettings{found.choice.quality, written}));
        // Whatever the probe is handed decodes to the file's pixels.
        const Picture pixels = found.decoded.empty() ? decodeJpeg(found.sequential) : found.decoded;
        // An empty decoded picture means the pixels are to be had from the sequential JPEG. Pixels
        // are compared instead of bytes because a progressive file and a sequential one differ in
        // bytes while decoding to the same picture.
        EXPECT_EQ(pixels, decodeJpeg(found.file));
    }
}

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

// Fine red detail on a grey ground: chroma that 4:2:0 halves and 4:4:4 keeps. SSIM looks at
// luma only; the score sees the smear.
Picture redDetail(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel, in the order blue, green, red.
            std::uint8_t* p = picture.row(y) + 3 * x;
            // The first term draws diagonal steps two pixels wide and three high, the second adds
            // scattered single pixels. On row 0, x = 0 is red by the first term, x = 2 is grey (1
            // % 3 and 14 % 11 are not 0), and x = 11 is red by the second, as 77 % 11 is 0. So red
            // and grey often share one 2 x 2 block, which 4:2:0 gives a single chroma value.
            const bool red = ((x / 2 + y / 3) % 3 == 0) || ((x * 7 + y * 3) % 11 == 0);
            p[0] = red ? 30 : 128;  // blue
            p[1] = red ? 30 : 128;  // green
            p[2] = red ? 220 : 128; // red
        }
    return picture;
}

// Uses the score as the goal because a measure of luma alone gives the search little reason to
// prefer 4:4:4. The last check shows that the choice rests on a real difference in score.
TEST(EncodeForGoal, AScoreGoalPicksFourFourFourWhereColourDetailNeedsIt) {
    const Picture picture = redDetail(192, 128);
    GoalRequest request = requestFor(EncodeGoal::smallestReachingScore(85));
    request.goal.bestSubsampling = true;
    const GoalEncode found = encodeForGoal(picture, request);
    ASSERT_TRUE(found.choice.reached);
    EXPECT_EQ(found.choice.subsampling, ChromaSubsampling::S444);
    ASSERT_TRUE(found.score);
    EXPECT_GE(*found.score, 85);
    // At the same quality 4:4:4 scores above 4:2:0.
    const auto scoreAt = [&](ChromaSubsampling subsampling) {
        // Quality and the other encoding settings are held fixed, so a difference in score can
        // come only from the subsampling.
        const Bytes file = encodeJpeg(picture, JpegEncodeSettings{found.choice.quality, JpegEncoding(true, false, subsampling)});
        return measureLook(LookMeasure::Score, picture, decodeJpeg(file));
    };
    EXPECT_GT(scoreAt(ChromaSubsampling::S444), scoreAt(ChromaSubsampling::S420));
}

} // namespace
} // namespace vistrel

/*
 * Runs the compression probe on generated pictures and checks its results against figures worked
 * out separately by the encoder, decoder, SSIM, difference and text functions. The probe is
 * entered in two ways: from a working picture with a quality, or from a ChosenEncode that a
 * quality search has already produced; both must give the same results. An SSIM put off by the
 * probe is completed through measureLeftSsim, which needs the same working picture and the decoded
 * picture of that result. The last tests cover the ends of the range: lossless flat grey, output
 * under 1 KB, views of another shape, quality 0 and a picture the encoder refuses.
 */
#include "core/compression_probe.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/processors.h"
#include "core/ssim.h"
#include "core/visual_difference.h"

#include "support/one_processor.h"
#include "support/picture_makers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <utility>


namespace vistrel {
namespace {

// The two locales differ in their decimal sign, so a text built without regard to its locale shows
// up: 0.00% with kPoint, 0,00% with kComma.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

TEST(CompressionProbe, ResultDescribesTheJpegItProduced) {
    const Picture working = test::makePhotoLikePicture(320, 240);
    // The SSIM runs beside the decode with processors to spare, after it on a single one.
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "one processor" : "every processor");
        // Declared inside the loop body so that the pin lasts through the whole pass, probe and
        // checks included, and is released at its end.
        std::optional<test::OneProcessor> pinned;
        if (single) {
            pinned.emplace();
            // Had the pin not taken effect, the second pass would merely repeat the first and
            // prove nothing about a single processor.
            ASSERT_EQ(usableProcessors(), 1);
        }
        const ProbeResult result = runCompressionProbe(working, working, 74, true, 500, kPoint);
        // Above 1024 bytes outputKb is at least 1, so the checks below meet a real ratio, not the
        // 0 KB case that has none.
        ASSERT_GT(result.jpeg.size(), 1024u);
        EXPECT_EQ(result.jpeg, encodeJpeg(working, {74, true}));
        // The division drops the remainder: 2047 bytes count as 1 KB.
        EXPECT_EQ(result.outputKb, int(result.jpeg.size() / 1024));
        EXPECT_EQ(result.decoded, decodeJpeg(result.jpeg));
        EXPECT_EQ(result.colour, sizeColour(500, result.outputKb));
        EXPECT_EQ(result.ratioText, ratioText(500, result.outputKb, kPoint));
        EXPECT_TRUE(result.differenceText.startsWith(probe_texts::kDifferencePrefix));
        // The literal must follow the probe's wording letter for letter: this is an inequality, so
        // a text worded otherwise would pass whatever its figure.
        EXPECT_NE(result.differenceText, "Input/Output visual diference: 0.00%") << "lossy output differs";
        ASSERT_TRUE(result.ssim.has_value());
        // Compared exactly, without a tolerance: sharing the work between processors must not
        // change even the last digit.
        EXPECT_EQ(*result.ssim, structuralSimilarity(working, result.decoded));
        EXPECT_LT(*result.ssim, 1.0);
    }
}

// The probe writes the file Save writes with the editor's encoder, whatever it is, with the
// metadata given, and shows that file's pixels: on a small picture, and on one large enough to
// be encoded in strips on several processors.
TEST(CompressionProbe, WritesTheEncodingAsked) {
    PhotoMetadata metadata;
    metadata.exif = Bytes(120, 0x4D);
    metadata.comments.push_back(Bytes{'c', 'o', 'm'});
    // Neither side of the larger picture is a multiple of 16 (701 = 43 x 16 + 13, 523 = 32 x 16 +
    // 11), so blocks at the right and bottom edges are only partly filled.
    for (const auto& [width, height] : {std::pair{160, 120}, std::pair{701, 523}}) {
        const Picture working = test::makePhotoLikePicture(width, height, 4);
        // The flags are progressive, then optimize; the four encodings take each combination of
        // them once and use all three subsamplings listed.
        for (const JpegEncoding& encoding :
             {JpegEncoding{false, true, ChromaSubsampling::S420}, JpegEncoding{false, false, ChromaSubsampling::S422},
              JpegEncoding{true, false, ChromaSubsampling::S444}, JpegEncoding{true, true, ChromaSubsampling::S422}}) {
            // The casts give both elements one type; a bare nullptr beside &metadata would leave
            // the loop's list without a type to deduce.
            for (const PhotoMetadata* carried : {static_cast<const PhotoMetadata*>(nullptr), static_cast<const PhotoMetadata*>(&metadata)}) {
                SCOPED_TRACE(::testing::Message() << width << "x" << height << " " << encoding.progressive
                                                  << encoding.optimize << subsamplingName(encoding.subsampling)
                                                  << (carried ? " with metadata" : ""));
                const ProbeResult result =
                    runCompressionProbe(working, working, 74, encoding, 40, kPoint, nullptr, carried);
                EXPECT_EQ(result.jpeg, encodeJpeg(working, {74, encoding, carried}));
                EXPECT_EQ(result.decoded, decodeJpeg(result.jpeg));
                EXPECT_EQ(result.differenceText, differenceText(visualDifference(working, result.decoded), kPoint));
                ASSERT_TRUE(result.ssim.has_value());
                EXPECT_EQ(*result.ssim, structuralSimilarity(working, result.decoded));
            }
        }
    }
}

// A probe of the encode a quality search kept gives what probing that quality gives.
TEST(CompressionProbe, ProbeOfAChosenEncodeMatchesProbingItsQuality) {
    const Picture working = test::makePhotoLikePicture(160, 120, 4);
    struct Case {
        const char* name;
        // The rows below may give a plain bool here, which stands for the progressive flag.
        JpegEncoding encoding;
        bool rewritten; // the search kept the progressive rewrite (a size search does)
        bool decoded;   // the search kept the decoded picture (an SSIM search does)
        bool knownSsim; // and told its SSIM
    };
    const JpegEncoding optimized444{false, true, ChromaSubsampling::S444};
    const JpegEncoding progressive422{true, false, ChromaSubsampling::S422};
    for (const Case& c : {Case{"baseline", false, false, false, false}, Case{"progressive", true, true, false, false},
                          Case{"progressive from baseline", true, false, true, true},
                          Case{"decoded", false, false, true, false},
                          Case{"decoded, SSIM known", false, false, true, true},
                          Case{"optimized 4:4:4", optimized444, false, true, false},
                          Case{"progressive 4:2:2 from baseline", progressive422, false, false, false},
                          Case{"progressive 4:2:2", progressive422, true, false, false}}) {
        SCOPED_TRACE(c.name);
        const ProbeResult direct = runCompressionProbe(working, working, 63, c.encoding, 40, kComma);
        ChosenEncode encoded;
        // Sequential and progressive files of one quality and subsampling hold the same quantized
        // coefficients. That is why pixels and SSIM taken from this baseline must also match a
        // direct progressive probe.
        encoded.baseline = encodeJpeg(working, {63, sequentialFor(c.encoding)});
        // Where this stays unset for a progressive encoding, as in "progressive from baseline",
        // the probe has to make the progressive file itself, since kept.jpeg must still equal
        // direct.jpeg.
        if (c.rewritten)
            encoded.output = encodeJpeg(working, {63, c.encoding});
        if (c.decoded)
            encoded.decoded = decodeJpeg(encoded.baseline);
        // Worked out before the call below, which moves encoded away; its baseline must not be
        // read after that.
        const std::optional<double> known =
            c.knownSsim ? std::optional<double>(structuralSimilarity(working, decodeJpeg(encoded.baseline)))
                        : std::nullopt;
        const ProbeResult kept = runCompressionProbe(std::move(encoded), c.encoding, working, 40, kComma, nullptr, known);
        EXPECT_EQ(kept.jpeg, direct.jpeg);
        EXPECT_EQ(kept.decoded, direct.decoded);
        EXPECT_EQ(kept.outputKb, direct.outputKb);
        EXPECT_EQ(kept.colour, direct.colour);
        EXPECT_EQ(kept.ratioText, direct.ratioText);
        EXPECT_EQ(kept.differenceText, direct.differenceText);
        EXPECT_EQ(kept.ssim, direct.ssim);
    }
}

// A probe told to leave its SSIM for later gives the other readouts at once and the same
// figure once finished: on one processor it measures none of it, with processors to spare it
// measures what its helpers manage beside the decode. Pictures that cannot be compared leave
// nothing to finish.
TEST(CompressionProbe, SsimLeftForLaterFinishesToTheSameFigure) {
    const Picture working = test::makePhotoLikePicture(900, 640, 3);
    for (const bool single : {false, true}) {
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (single ? "one processor" : "every processor")
                                              << (progressive ? ", progressive" : ", baseline"));
            // Stays in force until the end of the pass, so the left-over SSIM is also finished on
            // the one processor.
            std::optional<test::OneProcessor> pinned;
            if (single)
                pinned.emplace();
            const ProbeResult now = runCompressionProbe(working, working, 70, progressive, 300, kPoint);
            ProbeResult later = runCompressionProbe(working, working, 70, progressive, 300, kPoint, nullptr, nullptr,
                                                    ProbeSsim::Later);
            EXPECT_EQ(later.jpeg, now.jpeg);
            EXPECT_EQ(later.decoded, now.decoded);
            EXPECT_EQ(later.differenceText, now.differenceText);
            ASSERT_TRUE(now.ssim.has_value());
            EXPECT_FALSE(now.ssimLeft.has_value());
            // Exactly one of the two must be set: the figure, if the helpers completed it during
            // the decode, or else what remains to be measured.
            ASSERT_NE(later.ssim.has_value(), later.ssimLeft.has_value());
            if (single)
                EXPECT_TRUE(later.ssimLeft.has_value()) << "nothing spare to measure it beside the decode";
            const double finished =
                later.ssim ? *later.ssim : measureLeftSsim(working, later.decoded, *later.ssimLeft);
            EXPECT_EQ(finished, *now.ssim);

            // A search's decoded picture: nothing was measured, all of it is left.
            ChosenEncode encoded;
            encoded.baseline = encodeJpeg(working, {70, false});
            encoded.decoded = decodeJpeg(encoded.baseline);
            // The decoded picture is supplied, so there is no decode to measure beside; the SSIM
            // is left over even with processors to spare.
            const ProbeResult kept = runCompressionProbe(std::move(encoded), progressive, working, 300, kPoint, nullptr,
                                                         std::nullopt, nullptr, ProbeSsim::Later);
            ASSERT_TRUE(kept.ssimLeft.has_value());
            EXPECT_FALSE(kept.ssim.has_value());
            EXPECT_EQ(measureLeftSsim(working, kept.decoded, *kept.ssimLeft), *now.ssim);
        }
    }
    // The sides are swapped, so both pictures have 576000 pixels and a check of the pixel count
    // alone would not tell them apart.
    const Picture otherShape = test::makePhotoLikePicture(640, 900, 3);
    const ProbeResult mismatched =
        runCompressionProbe(working, otherShape, 70, true, 300, kPoint, nullptr, nullptr, ProbeSsim::Later);
    EXPECT_FALSE(mismatched.ssim.has_value());
    // Here neither field is set, unlike above, so a caller must test ssimLeft before finishing it.
    EXPECT_FALSE(mismatched.ssimLeft.has_value());
}

TEST(CompressionProbe, FlatPictureComesBackExactlyAtFullQuality) {
    // Grey 128 is the middle of JPEG's sample range: it is shifted to 0 before the transform, so
    // the coefficients are 0 and quantization loses nothing.
    const Picture grey = test::makeSolidPicture(64, 64, 128, 128, 128);
    EXPECT_EQ(runCompressionProbe(grey, grey, 100, false, 1, kComma).differenceText,
              "Input/Output visual diference: 0,00%");
}

TEST(CompressionProbe, TinyOutputLeavesTheRatioAlone) {
    const Picture small = test::makeSolidPicture(8, 8, 1, 2, 3);
    const ProbeResult result = runCompressionProbe(small, small, 74, true, 100, kPoint);
    // A file of, say, 600 bytes gives 600 / 1024 = 0, and no ratio can be formed with 0; the
    // colour is still set.
    EXPECT_EQ(result.outputKb, 0);
    EXPECT_FALSE(result.ratioText.has_value());
    EXPECT_EQ(result.colour, SizeColour::Lime);
}

TEST(CompressionProbe, DifferenceIsNotAvailableWhenTheInputViewDoesNotMatch) {
    const Picture working = test::makeGradientPicture(40, 30);
    // An empty view and one with the sides swapped, which has the same 1200 pixels as the working
    // picture.
    for (const Picture& view : {Picture(), test::makeGradientPicture(30, 40)}) {
        const ProbeResult result = runCompressionProbe(working, view, 74, true, 10, kPoint);
        EXPECT_EQ(result.differenceText, probe_texts::kNotAvailable);
        EXPECT_FALSE(result.ssim.has_value());
        EXPECT_FALSE(result.jpeg.empty()) << "the other outputs are not affected";
        // The width is that of the working picture, not of the view: the view serves the
        // comparison and is not what gets encoded.
        EXPECT_EQ(result.decoded.width(), 40);
    }
}

// libjpeg's quality scale starts at 1, so 0 is raised to 1 and not refused; the files must match
// byte for byte.
TEST(CompressionProbe, QualityZeroEncodesAsOne) {
    const Picture working = test::makePhotoLikePicture(64, 64);
    EXPECT_EQ(runCompressionProbe(working, working, 0, true, 10, kPoint).jpeg,
              runCompressionProbe(working, working, 1, true, 10, kPoint).jpeg);
}

TEST(CompressionProbe, EncoderFailureIsThrown) {
    // One pixel more than the 65500 libjpeg allows on a side; the height of 1 keeps the picture
    // under 200 KB.
    const Picture tooWide(65501, 1);
    EXPECT_THROW(runCompressionProbe(tooWide, tooWide, 74, true, 10, kPoint), Error);
}

} // namespace
} // namespace vistrel

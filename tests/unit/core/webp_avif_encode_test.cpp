// The WebP and AVIF encoders: their files decode to the picture at the quality asked for, carry
// the profile and EXIF block given (and no turn of their own), stop when cancelled, and report
// what the library refuses.
#include "core/avif_codec.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/photo_load.h"
#include "core/ssim.h"
#include "core/webp_codec.h"

#include "support/exif_fixtures.h"
#include "support/icc_profiles.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

using Encode = std::function<Bytes(const Picture&, int quality, const PhotoMetadata*)>;

struct Format {
    const char* name;
    PictureKind kind;
    Encode encode;
};

const Format kFormats[] = {
    {"WebP", PictureKind::Webp,
     [](const Picture& p, int q, const PhotoMetadata* m) { return encodeWebp(p, {q, 4, m}); }},
    {"AVIF", PictureKind::Avif,
     [](const Picture& p, int q, const PhotoMetadata* m) { return encodeAvif(p, {q, 8, m}); }},
};

TEST(WebpAvifEncode, FilesDecodeToThePictureAndGrowWithTheQuality) {
    const Picture picture = test::makePhotoLikePicture(97, 65, 4); // odd sides: chroma rounding
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Bytes low = format.encode(picture, 20, nullptr);
        const Bytes high = format.encode(picture, 90, nullptr);
        EXPECT_LT(low.size(), high.size());
        const LoadedPhoto loaded = loadPhoto(high);
        EXPECT_EQ(loaded.kind, format.kind);
        ASSERT_EQ(loaded.picture.width(), 97);
        ASSERT_EQ(loaded.picture.height(), 65);
        EXPECT_GT(structuralSimilarity(picture, loaded.picture), 0.9);
        EXPECT_LT(structuralSimilarity(picture, loadPhoto(low).picture),
                  structuralSimilarity(picture, loaded.picture));
    }
}

TEST(WebpAvifEncode, OutputsCarryTheProfileAndExifAndShowUpright) {
    const Picture picture = test::makeGradientPicture(40, 24);
    PhotoMetadata source;
    source.icc = test::adobeLikeProfile();
    test::TiffDirectory directory;
    directory.ascii(0x010F, "Camera maker").shorts(0x0112, {6});
    source.exif = directory.tiff();
    source.comments.push_back({'h', 'i'});
    // As every output is written: the block rewritten for the upright picture.
    const PhotoMetadata written = metadataForOutput(source, MetaKeep::All, 40, 24);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const LoadedPhoto loaded = loadPhoto(format.encode(picture, 90, &written));
        EXPECT_EQ(loaded.metadata.icc, written.icc);
        EXPECT_EQ(loaded.metadata.exif, written.exif);
        EXPECT_TRUE(loaded.metadata.comments.empty());
        EXPECT_EQ(loaded.orientation, 1);
        EXPECT_EQ(loaded.picture.width(), 40);
    }
    // The stored Orientation itself must not turn an AVIF output: its pixels are upright.
    PhotoMetadata turned;
    turned.exif = source.exif;
    EXPECT_EQ(loadPhoto(encodeAvif(picture, {90, 8, &turned})).picture.width(), 40);
}

TEST(WebpAvifEncode, QualityMapsOntoTheAv1Quantizer) {
    const std::pair<int, int> cases[] = {{100, 0}, {0, 63}, {50, 32}, {90, 6}, {-5, 63}, {150, 0}};
    for (const auto& [quality, quantizer] : cases)
        EXPECT_EQ(avifQuantizer(quality), quantizer) << quality;
}

TEST(WebpAvifEncode, ACancelledEncodeStopsAndRefusalsReadAsTheFormatsError) {
    const Picture picture = test::makePhotoLikePicture(64, 64);
    const std::atomic<bool> cancelled{true};
    Bytes out;
    EXPECT_THROW(encodeWebp(picture, {}, out, &cancelled), Cancelled);
    EXPECT_THROW(encodeAvif(picture, {}, out, &cancelled), Cancelled);
    try {
        encodeWebp(test::makeSolidPicture(16384, 1, 0, 0, 0), {});
        ADD_FAILURE() << "a picture wider than WebP allows was encoded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "WebP error: the picture is too large for WebP (at most 16383 x 16383 pixels)");
    }
}

} // namespace
} // namespace vistrel

// HEIF and JPEG XL inputs: files made by the libraries' own encoders load through the shared
// path upright, with their pixels, transparency and metadata; damaged files and huge claims are
// refused with a readable message.
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/exif_block.h"
#include "core/heif_codec.h"
#include "core/jxl_codec.h"
#include "core/photo_load.h"
#include "core/photo_metadata.h"
#include "core/srgb_convert.h"

#include "support/exif_fixtures.h"
#include "support/heif_jxl_tiff_gif_files.h"
#include "support/icc_profiles.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vistrel {
namespace {

// Gives the greatest difference of any single channel byte, or -1, which no real difference can
// be, when the sizes differ. Comparing the sizes first also keeps the loop inside both buffers.
int largestDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

// Compares only the beginning of the message, so a case can leave out endings that vary, such as
// the memory needed or the library's own wording. An exception of another type is not caught here
// and fails the test.
void expectRefusal(const std::function<void()>& decode, const std::string& start) {
    try {
        decode();
        ADD_FAILURE() << "no refusal; expected " << start;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).substr(0, start.size()), start) << error.what();
    }
}

// Big-endian 32-bit values in place.
void putBig32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The highest byte goes first, with shifts of 24, 16, 8 and 0. 4000 is 0x0FA0 and becomes 00
    // 00 0F A0.
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// The file with its image size property ("ispe") claiming width x height.
Bytes withIspe(Bytes file, std::uint32_t width, std::uint32_t height) {
    // The search begins at 4 because a box's size stands before its name. From the name on, the
    // box holds four bytes each of name, version with flags, width and height, hence the 16 bytes
    // that must remain and the offsets 8 and 12. Only the first such box is changed, and the coded
    // picture keeps its real size, so the claim alone is false.
    for (std::size_t at = 4; at + 16 <= file.size(); ++at)
        if (std::memcmp(file.data() + at, "ispe", 4) == 0) {
            putBig32(file, at + 8, width);
            putBig32(file, at + 12, height);
            return file;
        }
    ADD_FAILURE() << "no ispe box";
    return file;
}

// Compares each variant with the source pixel by pixel. Where alpha is 0 the loader is expected to
// show white, whatever colour the file stores there.
TEST(HeifDecode, DepthsLoadWithTheirPixelsAndAlphaOverWhite) {
    // Odd sides catch a stride or a chroma plane rounded the wrong way.
    const Picture source = test::makeGradientPicture(37, 23);
    // Fully opaque except for the ten leftmost columns, which the loop below makes fully
    // transparent.
    std::vector<std::uint8_t> alpha(37 * 23, 255);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 10; ++x)
            alpha[std::size_t(y * 37 + x)] = 0;
    const struct {
        const char* name;
        test::HeifFile options;
    } cases[] = {
        {"8 bit", {.quality = 95}},
        {"10 bit", {.quality = 95, .depth = 10}},
        {"8 bit with alpha", {.quality = 95, .alpha = alpha}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::makeHeif(source, c.options);
        const LoadedPhoto loaded = loadPhoto(file);
        EXPECT_EQ(loaded.kind, PictureKind::Heif);
        // Stops at a wrong size, so the pixel comparison below runs on pictures of equal
        // dimensions.
        ASSERT_EQ(loaded.picture.width(), 37);
        ASSERT_EQ(loaded.picture.height(), 23);
        // A copy for each case, as the white columns belong only to the case with alpha.
        Picture expected = source;
        if (!c.options.alpha.empty())
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 10; ++x)
                    std::memset(expected.at(x, y), 255, 3);
        // The encoding is lossy even at quality 95, so small differences are allowed; a lost
        // channel or shifted rows would go far beyond them.
        EXPECT_LE(largestDifference(expected, loaded.picture), 24);
    }
}

// The difference has to be exactly 0, so a tile that is swapped, shifted or left out cannot hide
// behind a tolerance.
TEST(HeifDecode, AGridIsPutTogetherFromItsTiles) {
    const Picture source = test::makeGradientPicture(256, 192);
    const Picture picture = decodeHeif(test::makeHeifGrid(source, 2, 3));
    EXPECT_EQ(largestDifference(source, picture), 0);
}

// Colour can be described by code numbers instead of an embedded profile. Those numbers would be
// lost once the pixels leave the container, so the loader has to turn them into a profile, except
// where they already mean sRGB.
TEST(HeifDecode, ACodedColourDescriptionBecomesAProfileUnlessItIsSrgb) {
    const Picture blocks = test::uprightBlocks();
    // BT.709 primaries with the sRGB curve are sRGB: no profile; Display P3's need one.
    EXPECT_TRUE(loadPhoto(test::makeHeif(blocks, {.nclxPrimaries = 1})).metadata.icc.empty());
    const Bytes p3 = loadPhoto(test::makeHeif(blocks, {.nclxPrimaries = 12})).metadata.icc;
    ASSERT_FALSE(p3.empty());
    EXPECT_TRUE(isRgbProfile(p3));
    // The profile is Display P3's: its pure green, seen in sRGB, lies outside sRGB's green.
    Picture green(1, 1);
    // Pure green in the picture's own numbers. What colour that is depends on the profile, which
    // is what the conversion below brings out.
    green.fill(0, 255, 0);
    ASSERT_TRUE(convertToSrgb(green, p3));
    // Index 2 is red. Display P3's green would need a negative amount of red in sRGB, so the
    // channel is clipped to the bottom. With the wrong primaries or swapped channels, red would
    // not stay this low.
    EXPECT_LT(green.at(0, 0)[2], 10);  // no red: still green
    EXPECT_EQ(green.at(0, 0)[1], 255); // clipped at sRGB's edge
}

// Stores the same upright picture in each of the eight orientations and expects it upright every
// time. If the EXIF value 6 were obeyed as well, every file would come out turned by a further
// quarter.
TEST(HeifDecode, ContainerTurnsAreAppliedAndOutweighTheExifOrientation) {
    const Picture upright = test::uprightBlocks();
    // The EXIF block says 6 in every file; only the container's own transformations count.
    test::TiffDirectory directory;
    // 0x0112 is the EXIF orientation tag and 0x010F the camera maker.
    directory.ascii(0x010F, "Camera maker").shorts(0x0112, {6});
    const Bytes exif = directory.tiff();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const Bytes file = test::makeHeif(test::storedFor(upright, orientation),
                                          {.quality = 95, .exif = exif, .orientation = orientation});
        const LoadedPhoto loaded = loadPhoto(file);
        // Orientation 1 tells later steps that nothing is left to turn.
        EXPECT_EQ(loaded.orientation, 1);
        EXPECT_LE(test::blockCentreDifference(upright, loaded.picture), 8);
        // What outputs carry says the picture is upright.
        ASSERT_FALSE(loaded.metadata.exif.empty());
        // The EXIF block read from the file still claimed 6. Written unchanged into an output, it
        // would make viewers turn pixels that are already upright.
        const PhotoMetadata written =
            metadataForOutput(loaded.metadata, MetaKeep::All, loaded.picture.width(), loaded.picture.height());
        EXPECT_EQ(exifOrientation(written.exif), 1);
    }
}

// Both blocks must come out of the container byte for byte. After that the setting decides:
// ProfileOnly drops the EXIF block but keeps the colours right, and None drops everything.
TEST(HeifDecode, ProfileAndExifFollowTheMetaSetting) {
    const Bytes icc = test::adobeLikeProfile();
    test::TiffDirectory directory;
    directory.ascii(0x010F, "Camera maker");
    const Bytes exif = directory.tiff();
    const LoadedPhoto loaded = loadPhoto(test::makeHeif(test::uprightBlocks(), {.icc = icc, .exif = exif}));
    EXPECT_EQ(loaded.metadata.icc, icc);
    EXPECT_EQ(loaded.metadata.exif, exif);
    const PhotoMetadata profileOnly = metadataForOutput(loaded.metadata, MetaKeep::ProfileOnly, 48, 32);
    EXPECT_EQ(profileOnly.icc, icc);
    EXPECT_TRUE(profileOnly.exif.empty());
    EXPECT_TRUE(metadataForOutput(loaded.metadata, MetaKeep::None, 48, 32).empty());
}

// A file of the fuzzer's seed corpus.
Bytes seed(const char* name) {
    // The source directory is compiled in, so the test finds the corpus whatever directory it is
    // run from.
    QFile file(QStringLiteral(VISTREL_SOURCE_DIR "/tests/fuzz/corpus/heif/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// Each case has to end in an Error whose message starts as given. The size claims are patched into
// a small valid file, so the refusal has to come from the claim and not from the amount of data
// present.
TEST(HeifDecode, HugeClaimsAndDamageAreRefused) {
    const Bytes file = test::makeHeif(test::makeGradientPicture(64, 64));
    DecodeLimits fewPixels;
    // 1048576 pixels; the claim of 4000 x 3000 is 12 million.
    fewPixels.maxPixels = 1 << 20;
    DecodeLimits littleMemory;
    // 16777216 bytes. A picture of 2000 x 2000 takes 12 million at three bytes a pixel and would
    // fit, so the refusal depends on counting what decoding needs beyond the finished picture.
    littleMemory.memoryBudget = 16 << 20;
    // The lambdas capture by reference, so the file and both limits have to be declared before the
    // table and outlive it.
    const struct {
        const char* name;
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {"beyond the pixel limit", [&] { decodeHeif(withIspe(file, 4000, 3000), fewPixels); },
         "Picture too large: 4000 x 3000 pixels (at most 1048576 pixels here)"},
        {"beyond the memory budget", [&] { decodeHeif(withIspe(file, 2000, 2000), littleMemory); },
         "Picture too large: 2000 x 2000 pixels (decoding needs"},
        {"far too small for its size", [&] { decodeHeif(withIspe(file, 16000, 16000)); },
         "Picture too large: 16000 x 16000 pixels ("},
        {"cut short", [&] { decodeHeif(Bytes(file.begin(), file.begin() + long(file.size() / 2))); },
         codec_texts::kHeifErrorPrefix},
        {"no file", [&] { decodeHeif(Bytes{0, 0, 0, 8, 'f', 't', 'y', 'p'}); }, codec_texts::kHeifErrorPrefix},
        // A grid whose description starts a byte into its box and so reaches past it: the
        // library would read the next box's first byte into the canvas size (16384 x 13568).
        {"grid description past its box", [&] { decodeHeif(seed("grid_description_past_its_box.heic")); },
         codec_texts::kHeifErrorPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.decode, c.message);
    }
}

// Lossless files must give back every byte, and only the lossy case gets a tolerance. Transparent
// pixels have to come out white, as with HEIF.
TEST(JxlDecode, LossyLosslessAndAlphaLoadWithTheirPixels) {
    const Picture source = test::makeGradientPicture(37, 23);
    // Here the seven rightmost columns are transparent, 30 to 36.
    std::vector<std::uint8_t> alpha(37 * 23, 255);
    for (int y = 0; y < 23; ++y)
        for (int x = 30; x < 37; ++x)
            alpha[std::size_t(y * 37 + x)] = 0;
    Picture flattened = source;
    for (int y = 0; y < 23; ++y)
        for (int x = 30; x < 37; ++x)
            std::memset(flattened.at(x, y), 255, 3);
    // The expected picture is held by reference, which is why the source and its flattened copy
    // are both complete before the table is made.
    const struct {
        const char* name;
        test::JxlFile options;
        const Picture& expected;
        int tolerance;
    } cases[] = {
        {"lossless", {.distance = 0}, source, 0},
        {"lossy", {.distance = 1.0f}, source, 24},
        {"lossless with alpha", {.distance = 0, .alpha = alpha}, flattened, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPhoto loaded = loadPhoto(test::makeJxl(source, c.options));
        EXPECT_EQ(loaded.kind, PictureKind::Jxl);
        EXPECT_LE(largestDifference(c.expected, loaded.picture), c.tolerance);
    }
}

// Exactly one step may apply the orientation. If the decoder and the loader both did, a picture
// stored with a half turn would come out upside down again. The files are lossless, so the block
// centres must match exactly.
TEST(JxlDecode, TheCodestreamOrientationIsAppliedOnce) {
    const Picture upright = test::uprightBlocks();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const LoadedPhoto loaded =
            loadPhoto(test::makeJxl(test::storedFor(upright, orientation), {.distance = 0, .orientation = orientation}));
        EXPECT_EQ(loaded.orientation, 1);
        EXPECT_EQ(test::blockCentreDifference(upright, loaded.picture), 0);
    }
}

// The first checks tell a missing or unusable profile apart from one that was merely rewritten,
// which only the last comparison would catch.
TEST(JxlDecode, TheProfileIsKept) {
    const Bytes icc = test::adobeLikeProfile();
    const LoadedPhoto loaded = loadPhoto(test::makeJxl(test::uprightBlocks(), {.distance = 0, .icc = icc}));
    // The library hands back the profile it stored, which describes the same colours.
    ASSERT_FALSE(loaded.metadata.icc.empty());
    EXPECT_TRUE(isRgbProfile(loaded.metadata.icc));
    EXPECT_EQ(loaded.metadata.icc, icc);
}

// Here the file is honest about its 64 x 64 pixels and the limits are made small instead, so the
// same bytes can meet either limit. The other two cases are damaged data, which has to end in the
// codec's own message.
TEST(JxlDecode, HugeClaimsAndDamageAreRefused) {
    const Bytes file = test::makeJxl(test::makeGradientPicture(64, 64), {.distance = 0});
    DecodeLimits fewPixels;
    // 1024 pixels, against the file's 4096.
    fewPixels.maxPixels = 1 << 10;
    DecodeLimits littleMemory;
    // 16384 bytes. The finished picture needs 64 x 64 x 3 = 12288 and would fit, so again the work
    // of decoding has to be counted.
    littleMemory.memoryBudget = 16 << 10;
    const struct {
        const char* name;
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {"beyond the pixel limit", [&] { decodeJxl(file, fewPixels); },
         "Picture too large: 64 x 64 pixels (at most 1024 pixels here)"},
        {"beyond the memory budget", [&] { decodeJxl(file, littleMemory); },
         "Picture too large: 64 x 64 pixels (decoding needs"},
        {"cut short", [&] { decodeJxl(Bytes(file.begin(), file.begin() + long(file.size() / 2))); },
         codec_texts::kJxlErrorPrefix},
        {"garbage after the signature", [&] { decodeJxl(Bytes{0xFF, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8}); },
         codec_texts::kJxlErrorPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.decode, c.message);
    }
}

} // namespace
} // namespace vistrel

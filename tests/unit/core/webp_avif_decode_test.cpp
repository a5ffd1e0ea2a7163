// WebP and AVIF inputs: files made by the libraries' own encoders load through the shared path
// with their pixels, transparency, metadata and orientation; damaged files and huge claims are
// refused with a readable message before anything large is allocated.
#include "core/avif_codec.h"
#include "core/media_items.h"
#include "core/error.h"
#include "core/orientation.h"
#include "core/photo_load.h"
#include "core/webp_codec.h"

#include "support/exif_fixtures.h"
#include "support/icc_profiles.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"
#include "support/webp_avif_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace vistrel {
namespace {

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

TEST(WebpAvifDecode, FilesOfEveryLayoutLoadWithTheirPixels) {
    // Odd sides catch a stride or a chroma plane rounded the wrong way.
    const Picture source = test::makeGradientPicture(37, 23);
    struct Case {
        const char* name;
        Bytes file;
        PictureKind kind;
        int tolerance;
    };
    const Case cases[] = {
        {"lossless WebP", test::makeWebp(source, {.lossless = true}), PictureKind::Webp, 0},
        {"lossy WebP", test::makeWebp(source, {.quality = 95}), PictureKind::Webp, 24},
        {"8-bit 4:4:4 AVIF", test::makeAvif(source), PictureKind::Avif, 4},
        {"10-bit 4:2:0 AVIF", test::makeAvif(source, {.quantizer = 4, .yuv444 = false, .depth = 10}), PictureKind::Avif, 24},
        {"12-bit 4:4:4 AVIF", test::makeAvif(source, {.depth = 12}), PictureKind::Avif, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPhoto loaded = loadPhoto(c.file);
        EXPECT_EQ(loaded.kind, c.kind);
        const int difference = largestDifference(loaded.picture, source);
        EXPECT_GE(difference, 0) << loaded.picture.width() << " x " << loaded.picture.height();
        EXPECT_LE(difference, c.tolerance);
        EXPECT_TRUE(loaded.notices.isEmpty());
    }
}

TEST(WebpAvifDecode, TransparencyIsFlattenedAgainstWhite) {
    // Black pixels, fully transparent on the left, half transparent on the right.
    const Picture black = test::makeSolidPicture(16, 8, 0, 0, 0);
    std::vector<std::uint8_t> alpha(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            alpha[std::size_t(y * 16 + x)] = x < 8 ? 0 : 128;
    const struct {
        const char* name;
        Bytes file;
        int tolerance;
    } cases[] = {
        {"lossless WebP", test::makeWebp(black, {.lossless = true, .alpha = alpha}), 0},
        {"AVIF", test::makeAvif(black, {.alpha = alpha}), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = loadPhoto(c.file).picture;
        ASSERT_EQ(picture.width(), 16);
        for (int x : {0, 7}) // transparent: white
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(picture.at(x, 4)[channel], 255, c.tolerance) << "x " << x;
        for (int x : {8, 15}) // black at 128/255 over white: 127
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(picture.at(x, 4)[channel], 127, c.tolerance + 1) << "x " << x;
    }
}

TEST(WebpAvifDecode, ALosslessWebpWhoseHeaderDeniesItsAlphaIsFlattenedAllTheSame) {
    // Transparent black on the left: the colour under it is black, the picture shows white.
    const Picture black = test::makeSolidPicture(16, 8, 0, 0, 0);
    std::vector<std::uint8_t> alpha(16 * 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            alpha[std::size_t(y * 16 + x)] = 0;
    Bytes file = test::makeWebp(black, {.lossless = true, .alpha = alpha});
    // A bare lossless frame: RIFF header, "VP8L", its size, the signature byte, then 14 bits of
    // width - 1, 14 of height - 1 and the alpha hint.
    ASSERT_EQ(std::memcmp(file.data() + 12, "VP8L", 4), 0);
    ASSERT_TRUE(file[24] & 0x10);
    file[24] &= std::uint8_t(~0x10);
    const Picture picture = loadPhoto(file).picture;
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(picture.at(2, 4)[channel], 255);
        EXPECT_EQ(picture.at(12, 4)[channel], 0);
    }
}

TEST(WebpAvifDecode, AvifIsCroppedToItsCleanApertureBeforeItsTurns) {
    const Picture upright = test::uprightBlocks(); // 48 x 32
    // Stored turned for orientation 6 (32 x 48); the aperture keeps its middle 16 x 32 columns
    // and rows 8 to 40, which show the middle of the upright picture once turned.
    const Picture stored = test::storedFor(upright, 6);
    const LoadedPhoto loaded = loadPhoto(test::makeAvif(stored, {.rotation = 3, .crop = {8, 8, 16, 32}}));
    ASSERT_EQ(loaded.picture.width(), 32);
    ASSERT_EQ(loaded.picture.height(), 16);
    Picture expected(32, 16);
    for (int y = 0; y < 16; ++y)
        std::memcpy(expected.row(y), upright.at(8, 8 + y), expected.stride());
    int largest = 0;
    for (std::size_t i = 0; i < expected.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(expected.data()[i]) - int(loaded.picture.data()[i])));
    EXPECT_LE(largest, 40); // block edges blur a little in AV1
    EXPECT_LE(std::abs(int(expected.at(4, 4)[0]) - int(loaded.picture.at(4, 4)[0])), 4);
}

TEST(WebpAvifDecode, WebpProfileAndExifAreKeptAndTheOrientationApplied) {
    const Bytes icc = test::adobeLikeProfile();
    test::TiffDirectory directory;
    directory.ascii(0x010F, "Camera maker").shorts(0x0112, {6});
    const Bytes tiff = directory.tiff();
    Bytes withHeader = {'E', 'x', 'i', 'f', 0, 0};
    withHeader.insert(withHeader.end(), tiff.begin(), tiff.end());
    const Picture stored = test::storedFor(test::uprightBlocks(), 6);
    // Writers store the block with and without the APP1 header; both are read.
    for (const Bytes& payload : {tiff, withHeader}) {
        SCOPED_TRACE(payload.size());
        const LoadedPhoto loaded = loadPhoto(test::makeWebp(stored, {.lossless = true, .icc = icc, .exif = payload}));
        EXPECT_EQ(loaded.metadata.icc, icc);
        EXPECT_EQ(loaded.metadata.exif, tiff);
        EXPECT_EQ(loaded.orientation, 6);
        EXPECT_EQ(test::blockCentreDifference(test::uprightBlocks(), loaded.picture), 0);
    }
    // A payload that is no EXIF block at all is left out; the picture still loads.
    const LoadedPhoto junk = loadPhoto(test::makeWebp(stored, {.lossless = true, .exif = {'j', 'u', 'n', 'k', 0, 0, 0, 0}}));
    EXPECT_TRUE(junk.metadata.exif.empty());
    EXPECT_EQ(junk.orientation, 1);
}

TEST(WebpAvifDecode, AvifIsTurnedUprightByItsContainerTransforms) {
    // The rotation and mirroring that show the picture stored under each EXIF Orientation.
    const struct {
        int rotation;
        int mirror;
        int orientation;
    } cases[] = {{0, -1, 1}, {0, 1, 2}, {2, -1, 3}, {0, 0, 4}, {1, 0, 5}, {3, -1, 6}, {3, 0, 7}, {1, -1, 8},
                 // the same turns written another way
                 {2, 0, 2}, {2, 1, 4}, {1, 1, 7}, {3, 1, 5}};
    const Picture upright = test::uprightBlocks();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "irot " << c.rotation << " imir " << c.mirror);
        EXPECT_EQ(orientationOfTransform(c.rotation, c.mirror), c.orientation);
        const Bytes file =
            test::makeAvif(test::storedFor(upright, c.orientation), {.rotation = c.rotation, .mirror = c.mirror});
        const LoadedPhoto loaded = loadPhoto(file);
        EXPECT_EQ(loaded.orientation, c.orientation);
        EXPECT_LE(test::blockCentreDifference(upright, loaded.picture), 4);
    }
}

TEST(WebpAvifDecode, AvifKeepsItsProfileAndExifAndIgnoresTheExifOrientation) {
    const Bytes icc = test::adobeLikeProfile();
    test::TiffDirectory directory;
    directory.ascii(0x010F, "Camera maker").shorts(0x0112, {6});
    const Bytes tiff = directory.tiff();
    const Picture upright = test::uprightBlocks();
    // The container says nothing is turned: its word counts, not the EXIF block's.
    const LoadedPhoto loaded = loadPhoto(test::makeAvif(upright, {.icc = icc, .exif = tiff}));
    EXPECT_EQ(loaded.metadata.icc, icc);
    EXPECT_EQ(loaded.metadata.exif, tiff);
    EXPECT_EQ(loaded.orientation, 1);
    EXPECT_LE(test::blockCentreDifference(upright, loaded.picture), 4);
}

void expectRefusal(const std::function<void()>& decode, const std::string& start) {
    try {
        decode();
        ADD_FAILURE() << "no refusal; expected " << start;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).substr(0, start.size()), start) << error.what();
    }
}

TEST(WebpAvifDecode, HugeClaimsAreRefusedBeforeTheirPictureIsAllocated) {
    const Bytes webp = test::makeWebp(test::makeGradientPicture(16, 16));
    const Bytes avif = test::makeAvif(test::makeGradientPicture(16, 16));
    const Bytes webpClaim = test::withWebpFrameSize(webp, 16383, 16383);
    const Bytes lossless = test::makeWebp(test::makeGradientPicture(16, 16), {.lossless = true});
    const Bytes losslessClaim = test::withWebpFrameSize(lossless, 16383, 16383);
    DecodeLimits fewPixels;
    fewPixels.maxPixels = 1 << 20;
    DecodeLimits littleMemory;
    littleMemory.memoryBudget = 16 << 20;
    const struct {
        const char* name;
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {"WebP beyond the pixel limit", [&] { decodeWebp(webpClaim, fewPixels); },
         "Picture too large: 16383 x 16383 pixels (at most 1048576 pixels here)"},
        {"lossless WebP beyond the memory budget",
         [&] { decodeWebp(test::withWebpChunkPadding(test::withWebpFrameSize(lossless, 2000, 2000), 1000), littleMemory); },
         "Picture too large: 2000 x 2000 pixels (decoding needs"},
        {"lossy WebP far too small for its size", [&] { decodeWebp(webpClaim); },
         "Picture too large: 16383 x 16383 pixels ("},
        {"AVIF beyond the pixel limit", [&] { decodeAvif(test::withAvifSize(avif, 4000, 3000), fewPixels); },
         "Picture too large: 4000 x 3000 pixels (at most 1048576 pixels here)"},
        {"AVIF beyond the memory budget", [&] { decodeAvif(test::withAvifSize(avif, 3000, 3000), littleMemory); },
         "Picture too large: 3000 x 3000 pixels (decoding needs"},
        {"AVIF beyond any picture", [&] { decodeAvif(test::withAvifSize(avif, 100000, 100000)); },
         "Picture too large: 100000 x 100000"},
        {"AVIF far too small for its size", [&] { decodeAvif(test::withAvifSize(avif, 16000, 16000)); },
         "Picture too large: 16000 x 16000 pixels ("},
        {"lossless WebP far too small for its size", [&] { decodeWebp(losslessClaim); },
         "Picture too large: 16383 x 16383 pixels ("},
        // Zeros after the codes of a one-colour frame decode as more of that colour.
        {"lossless WebP whose frame is padded to 2.5 KB",
         [&] { decodeWebp(test::withWebpChunkPadding(losslessClaim, 2500)); },
         "Picture too large: 16383 x 16383 pixels ("},
        {"AVIF claiming 16384 x 16384 with 1.1 KB of padding",
         [&] { decodeAvif(test::withAvifPadding(test::withAvifSize(avif, 16384, 16384), 1100)); },
         "Picture too large: 16384 x 16384 pixels ("},
        {"AVIF grid of 4,096 tiles", [&] { decodeAvif(test::makeAvifGrid(64, 64, 64)); },
         "Picture too large: 4096 x 4096 pixels (decoding needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.decode, c.message);
    }
}

// Only the coded data of the items that make up the picture counts for what it may claim, and a
// grid's tiles each cost a decoder: the reader of the items must find both in files of the
// library's own making.
TEST(WebpAvifDecode, GridsAndTheirItemsAreReadAsTheLibraryWritesThem) {
    const Bytes single = test::makeAvif(test::makeGradientPicture(16, 16));
    const PictureItems one = readPictureItems(single);
    EXPECT_TRUE(one.found);
    EXPECT_EQ(one.tiles, 1);
    EXPECT_GT(one.codedBytes, 0);
    EXPECT_LT(one.codedBytes, std::int64_t(single.size()));
    // Padding changes nothing; the picture's alpha plane is a coded item of its own.
    EXPECT_EQ(readPictureItems(test::withAvifPadding(single, 5000)).codedBytes, one.codedBytes);
    const Bytes transparent =
        test::makeAvif(test::makeGradientPicture(16, 16), {.alpha = std::vector<std::uint8_t>(256, 128)});
    EXPECT_EQ(readPictureItems(transparent).tiles, 2);

    const Bytes grid = test::makeAvifGrid(3, 2, 64);
    const PictureItems tiles = readPictureItems(grid);
    EXPECT_TRUE(tiles.found);
    EXPECT_EQ(tiles.tiles, 6);
    const Picture picture = decodeAvif(grid);
    EXPECT_EQ(picture.width(), 192);
    EXPECT_EQ(picture.height(), 128);
    EXPECT_NEAR(picture.row(100)[3 * 150], 128, 3);

    // Whatever is no meta box with located items is left to the file's size.
    for (const Bytes& other : {Bytes{}, Bytes(40, 0), test::makeWebp(test::makeGradientPicture(8, 8))})
        EXPECT_FALSE(readPictureItems(other).found);
}

TEST(WebpAvifDecode, DamagedFilesThrowTheFormatsError) {
    const Picture picture = test::makeGradientPicture(40, 30);
    const Bytes webp = test::makeWebp(picture);
    const Bytes avif = test::makeAvif(picture);
    const auto cut = [](const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + long(size)); };
    Bytes webpNoise = webp;
    for (std::size_t i = 30; i < webpNoise.size(); ++i)
        webpNoise[i] = std::uint8_t(i * 37);
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"WebP header only", cut(webp, 12), "WebP error: "},
        {"WebP cut in half", cut(webp, webp.size() / 2), "WebP error: "},
        {"WebP data replaced by noise", webpNoise, "WebP error: "},
        {"AVIF file type box only", cut(avif, 32), "AVIF error: "},
        {"AVIF cut in half", cut(avif, avif.size() / 2), "AVIF error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal([&] { loadPhoto(c.file); }, c.message);
    }
}

} // namespace
} // namespace vistrel

// TIFF and GIF inputs: files written by libtiff and giflib in their many layouts load through
// the shared path with their pixels, upright, with their profile and EXIF; CMYK goes through its
// profile or is refused; damaged files and huge claims are refused with a readable message.
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/exif_block.h"
#include "core/gif_codec.h"
#include "core/photo_load.h"
#include "core/tiff_codec.h"

#include "support/heif_jxl_tiff_gif_files.h"
#include "support/icc_profiles.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace vistrel {
namespace {

// Takes the largest gap over every byte rather than a mean, so one wrong channel of one pixel is
// enough to show. Sizes are checked first because the loop runs to the byte size of the first
// picture and would read past a smaller second one. A size mismatch gives -1, which no two
// pictures of equal size can give.
int largestDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

// Each channel becomes the plain mean of the three, rounded down: 10, 20 and 31 add up to 61 and
// give 20. The grey TIFF case allows no tolerance, so this formula has to match the grey that the
// file loads with.
Picture greyOf(const Picture& picture) {
    Picture grey = picture;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            std::uint8_t* p = grey.at(x, y);
            std::memset(p, (p[0] + p[1] + p[2]) / 3, 3);
        }
    return grey;
}

// Only the start of the message is compared, so a caller can leave out details that follow, such
// as the library's own words after a prefix. An exception of another type is not caught here and
// fails the test through GoogleTest.
void expectRefusal(const std::function<void()>& decode, const std::string& start) {
    try {
        decode();
        ADD_FAILURE() << "no refusal; expected " << start;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).substr(0, start.size()), start) << error.what();
    }
}

TEST(TiffDecode, EveryLayoutAndCompressionLoadsTheFirstPage) {
    // The blocks picture has six colours: a palette holds it exactly.
    const Picture source = test::uprightBlocks();
    const Picture grey = greyOf(source);
    using test::TiffLayout;
    // Every case is loaded through the same call; only the way the file is laid out changes. The
    // expected pictures are held by reference, so the source and its grey copy must outlive this
    // table.
    const struct {
        const char* name;
        test::TiffFile options;
        const Picture& expected;
        // Zero wherever the compression is lossless; JPEG alone gets room, since it does not
        // return the exact bytes.
        int tolerance;
    } cases[] = {
        {"RGB, none", {}, source, 0},
        {"RGB, LZW, big-endian", {.compression = COMPRESSION_LZW, .bigEndian = true}, source, 0},
        {"RGB, Deflate, tiles", {.compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true}, source, 0},
        {"RGB, PackBits, two pages", {.compression = COMPRESSION_PACKBITS, .secondPage = true}, source, 0},
        {"RGB, JPEG", {.compression = COMPRESSION_JPEG}, source, 24},
        {"16-bit RGB, Deflate, big-endian", {.layout = TiffLayout::Rgb16, .compression = COMPRESSION_ADOBE_DEFLATE, .bigEndian = true}, source, 0},
        {"grey, LZW", {.layout = TiffLayout::Grey, .compression = COMPRESSION_LZW}, grey, 0},
        {"palette, PackBits", {.layout = TiffLayout::Palette, .compression = COMPRESSION_PACKBITS}, source, 0},
        {"RGB with opaque alpha, tiles", {.layout = TiffLayout::RgbAlpha, .tiled = true}, source, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPhoto loaded = loadPhoto(test::makeTiff(source, c.options));
        // Both byte orders are accepted, so this shows that the file was recognised as TIFF, not
        // which order it was written in.
        EXPECT_TRUE(loaded.kind == PictureKind::TiffLittleEndian || loaded.kind == PictureKind::TiffBigEndian);
        EXPECT_LE(largestDifference(c.expected, loaded.picture), c.tolerance);
    }
}

// The picture is black, so whatever brightness comes out was added by the white behind it. The
// left half has alpha 0 and the right half 128.
TEST(TiffDecode, AlphaIsFlattenedAgainstWhite) {
    const Picture black = test::makeSolidPicture(16, 8, 0, 0, 0);
    std::vector<std::uint8_t> alpha(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            alpha[std::size_t(y * 16 + x)] = x < 8 ? 0 : 128;
    const Picture picture = loadPhoto(test::makeTiff(black, {.layout = test::TiffLayout::RgbAlpha, .alpha = alpha})).picture;
    // Column 3 lies in the transparent half and must be pure white. Column 12 has alpha 128, which
    // leaves 255 - 128 = 127 of the white; the margin of 1 allows for rounding either way.
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(picture.at(3, 4)[channel], 255);
        EXPECT_NEAR(picture.at(12, 4)[channel], 127, 1);
    }
}

TEST(TiffDecode, TheOrientationTagTurnsThePictureUpright) {
    const Picture upright = test::uprightBlocks();
    // The pixels are stored turned to suit each tag value, so a correct load ends at the same
    // upright picture all eight times. The loaded photo still reports the tag as it stood in the
    // file.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const LoadedPhoto loaded =
            loadPhoto(test::makeTiff(test::storedFor(upright, orientation), {.orientation = orientation, .exif = true}));
        EXPECT_EQ(loaded.orientation, orientation);
        EXPECT_EQ(test::blockCentreDifference(upright, loaded.picture), 0);
    }
}

TEST(TiffDecode, ProfileAndExifAreKept) {
    const Bytes icc = test::adobeLikeProfile();
    // Orientation 6 is a quarter turn, so it differs from the upright value 1 that the output
    // block is checked for below.
    const Bytes file = test::makeTiff(test::storedFor(test::uprightBlocks(), 6),
                                      {.compression = COMPRESSION_LZW, .icc = icc, .orientation = 6, .exif = true});
    const LoadedPhoto loaded = loadPhoto(file);
    EXPECT_EQ(loaded.metadata.icc, icc);
    ASSERT_FALSE(loaded.metadata.exif.empty());
    // A block of its own, not the whole file: the picture data stays behind.
    EXPECT_LT(loaded.metadata.exif.size(), 1024u);
    EXPECT_EQ(exifOrientation(loaded.metadata.exif), 6);
    // A raw byte search that knows nothing of the block's structure. The text's characters are
    // converted to unsigned before comparing, because where char is signed 0x88 would be -120 and
    // never equal the byte 136.
    const auto holds = [](const Bytes& block, const std::string& text) {
        return std::search(block.begin(), block.end(), text.begin(), text.end(),
                           [](std::uint8_t a, char b) { return a == std::uint8_t(b); }) != block.end();
    };
    EXPECT_TRUE(holds(loaded.metadata.exif, "2024:05:06 07:08:09")); // the EXIF directory's
    EXPECT_TRUE(holds(loaded.metadata.exif, "Vistrel Test"));        // the page's own Make
    // The GPS pointer's tag is 0x8825, stored low byte first in this little-endian file, hence 25
    // then 88.
    EXPECT_TRUE(holds(loaded.metadata.exif, std::string("\x25\x88", 2))); // the GPS directory's pointer
    // Outputs carry it as an upright picture's, the position left out on request.
    const PhotoMetadata written = metadataForOutput(loaded.metadata, MetaKeep::AllButGps, 32, 48);
    EXPECT_EQ(exifOrientation(written.exif), 1);
    EXPECT_TRUE(holds(written.exif, "2024:05:06 07:08:09"));
    EXPECT_FALSE(holds(written.exif, std::string("\x25\x88", 2)));
}

TEST(TiffDecode, CmykGoesThroughItsProfileOrIsRefused) {
    const Picture source = test::uprightBlocks();
    const LoadedPhoto loaded = loadPhoto(test::makeTiff(source, {.layout = test::TiffLayout::Cmyk, .icc = test::cmykProfile()}));
    // Going through an ink profile does not return exact RGB values, so a small difference is
    // allowed.
    EXPECT_LE(test::blockCentreDifference(source, loaded.picture), 12);
    // The ink profile does not describe the converted pixels.
    EXPECT_TRUE(loaded.metadata.icc.empty());
    // The same picture without the profile: there is nothing to convert the inks by, so it must be
    // refused rather than guessed at.
    expectRefusal([&] { loadPhoto(test::makeTiff(source, {.layout = test::TiffLayout::Cmyk})); },
                  codec_texts::kTiffCmykWithoutProfile);
}

TEST(TiffDecode, HugeClaimsAndDamageAreRefused) {
    const Bytes file = test::makeTiff(test::makeGradientPicture(64, 64), {.compression = COMPRESSION_LZW});
    DecodeLimits fewPixels;
    // 1024 pixels, against the 64 x 64 = 4096 of the file.
    fewPixels.maxPixels = 1 << 10;
    DecodeLimits littleMemory;
    // 16384 bytes, which is four for each of the 4096 pixels. The pixel limit keeps its default
    // here, so the refusal has to come from the memory estimate.
    littleMemory.memoryBudget = 16 << 10;
    // A page of 60000 x 60000 pixels in a file of a few hundred bytes.
    test::TiffFile huge;
    Bytes claim = test::makeTiff(test::makeGradientPicture(8, 8), huge);
    // Width and height are the first two entries of the first directory (tags 256 and 257).
    const std::uint32_t first = claim[4] | claim[5] << 8 | claim[6] << 16 | std::uint32_t(claim[7]) << 24;
    for (std::size_t entry = 0; entry < 2; ++entry) {
        // A directory starts with a two-byte count, followed by entries of 12 bytes: tag, type,
        // count of values, then the value at offset 8. The second entry therefore starts 14 bytes
        // into the directory.
        const std::size_t at = first + 2 + 12 * entry;
        // Stops the test if the writer put another tag first, since the bytes changed below would
        // then belong to some other field.
        ASSERT_EQ(claim[at] | claim[at + 1] << 8, 256 + int(entry));
        claim[at + 2] = 4; // LONG
        claim[at + 3] = 0;
        claim[at + 8] = 0x60;
        // Low byte first: 0x60 + 0xEA x 256 = 96 + 59904 = 60000.
        claim[at + 9] = 0xEA; // 60000
        claim[at + 10] = claim[at + 11] = 0;
    }
    // The decoder is called directly because the limits are passed to it. The cut file keeps the
    // eight-byte header and four bytes more, so it still begins like a TIFF.
    const struct {
        const char* name;
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {"beyond the pixel limit", [&] { decodeTiff(file, fewPixels); },
         "Picture too large: 64 x 64 pixels (at most 1024 pixels here)"},
        {"beyond the memory budget", [&] { decodeTiff(file, littleMemory); },
         "Picture too large: 64 x 64 pixels (decoding needs"},
        {"far too small for its size", [&] { decodeTiff(claim); }, "Picture too large: 60000 x 60000 pixels"},
        {"cut short", [&] { decodeTiff(Bytes(file.begin(), file.begin() + 12)); }, codec_texts::kTiffErrorPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.decode, c.message);
    }
}

TEST(GifDecode, TheFirstFrameLoadsWithTransparencyOnWhite) {
    const Picture source = test::uprightBlocks();
    Picture withWhite = source;
    // Palette index 0 is the top left block's colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memset(withWhite.at(x, y), 255, 3);
    // The 48 x 32 frame placed at 5, 3 ends at column 53 and row 35, inside the 60 x 40 screen;
    // the part it leaves uncovered is expected to be white.
    Picture onScreen(60, 40);
    onScreen.fill(255, 255, 255);
    for (int y = 0; y < 32; ++y)
        std::memcpy(onScreen.at(5, 3 + y), source.row(y), source.stride());
    const struct {
        const char* name;
        test::GifFile options;
        const Picture& expected;
    } cases[] = {
        {"plain", {}, source},
        {"interlaced, two frames", {.interlaced = true, .secondFrame = true}, source},
        {"transparent colour", {.transparentIndex = 0}, withWhite},
        {"frame inside a larger screen", {.left = 5, .top = 3, .screenWidth = 60, .screenHeight = 40}, onScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPhoto loaded = loadPhoto(test::makeGif(source, c.options));
        EXPECT_EQ(loaded.kind, PictureKind::Gif);
        // The palette holds the six block colours exactly, so no difference is allowed, interlaced
        // or not.
        EXPECT_EQ(largestDifference(c.expected, loaded.picture), 0);
    }
}

TEST(GifDecode, HugeClaimsAndDamageAreRefused) {
    const Bytes file = test::makeGif(test::uprightBlocks());
    DecodeLimits fewPixels;
    // 1024 pixels, below the 48 x 32 = 1536 of the file.
    fewPixels.maxPixels = 1 << 10;
    // The logical screen of a tiny file claims 65535 x 65535 pixels.
    Bytes screen = file;
    // After the six-byte signature come the screen's width and height, two bytes each; all ones
    // make both 65535. The frame's own size is left as it was.
    screen[6] = screen[7] = screen[8] = screen[9] = 0xFF;
    // The last case is a complete header for a 1 x 1 screen without a colour table, followed at
    // once by the end marker, so there is no frame to decode.
    const struct {
        const char* name;
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {"beyond the pixel limit", [&] { decodeGif(file, fewPixels); },
         "Picture too large: 48 x 32 pixels (at most 1024 pixels here)"},
        {"a screen far too large for the file", [&] { decodeGif(screen); }, "Picture too large: 65535 x 65535 pixels"},
        {"cut short", [&] { decodeGif(Bytes(file.begin(), file.begin() + long(file.size() - 20))); },
         codec_texts::kGifErrorPrefix},
        {"no picture", [&] { decodeGif(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}); },
         codec_texts::kGifErrorPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.decode, c.message);
    }
}

} // namespace
} // namespace vistrel

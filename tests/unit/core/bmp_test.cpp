/*
 * Checks the BMP reader against hand-built files and the writer against the reader. A BmpSpec
 * describes a header, palette, masks and pixel bytes, and buildBmp lays them out as a file. The
 * packing helpers draw one small grid of colours in different pixel formats, so the uncompressed
 * and run-length variants can all be compared with the same expected picture. Refusal tests either
 * damage single fields of a good file from encodeBmp or cut its data, and expect an Error.
 */
#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/error.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::makeGradientPicture;

// ---- a small BMP builder for hand-made variants ----

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    // BMP fields are little-endian, so the low byte goes first. The buffer must already be large
    // enough, as nothing is checked or grown here.
    b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8);
}
// Also used by the refusal tests to overwrite fields of a finished file. Negative values come in
// as their two's complement.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The defaults describe an uncompressed 24-bit file with a 40-byte header. The cases fill it with
// designated initialisers, which must follow the order of the fields here.
struct BmpSpec {
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::array<std::uint8_t, 3>> palette; // blue, green, red
    std::vector<std::uint32_t> masks;                 // red, green, blue (, alpha)
    Bytes pixels;
};

Bytes buildBmp(const BmpSpec& s) {
    // The 12-byte core header has 16-bit sizes, three-byte palette entries and no compression
    // field, so both the layout and the fields written below depend on it.
    const bool core = s.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    // Masks take space of their own only after a 40-byte header. The longer headers contain them,
    // at the same offset: 14 + 40 = 54.
    const std::size_t masksAfterHeader = (s.headerSize == 40) ? s.masks.size() * 4 : 0;
    const std::size_t paletteAt = 14 + s.headerSize + masksAfterHeader;
    // With a 40-byte header and four colours the palette starts at 54 and the pixels at 54 + 4 * 4
    // = 70; with a core header it is 26 and 26 + 4 * 3 = 38.
    const std::size_t pixelsAt = paletteAt + s.palette.size() * entry;
    // The zero fill supplies the fields not written below, and the fourth byte of palette entries
    // that have one.
    Bytes b(pixelsAt + s.pixels.size(), 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    put32(b, 10, std::uint32_t(pixelsAt));
    put32(b, 14, s.headerSize);
    if (core) {
        put16(b, 18, std::uint32_t(s.width));
        put16(b, 20, std::uint32_t(s.height));
        put16(b, 22, 1);
        put16(b, 24, std::uint32_t(s.bits));
    } else {
        put32(b, 18, std::uint32_t(s.width));
        put32(b, 22, std::uint32_t(s.height));
        put16(b, 26, 1);
        put16(b, 28, std::uint32_t(s.bits));
        put32(b, 30, s.compression);
        put32(b, 34, std::uint32_t(s.pixels.size()));
        put32(b, 46, std::uint32_t(s.palette.size()));
        for (std::size_t i = 0; i < s.masks.size(); ++i)
            put32(b, 54 + 4 * i, s.masks[i]); // inside a v2+ header, or right after a 40-byte one
    }
    // Three bytes are copied whatever the entry size, since the colours hold only blue, green and
    // red.
    for (std::size_t i = 0; i < s.palette.size(); ++i)
        std::memcpy(&b[paletteAt + i * entry], s.palette[i].data(), 3);
    std::memcpy(b.data() + pixelsAt, s.pixels.data(), s.pixels.size());
    return b;
}

// The picture every variant describes: 5 x 2 pixels drawn from four colours.
constexpr int kW = 5, kH = 2;
// The two rows differ and neither is symmetric, so a flipped, mirrored or shifted result cannot
// equal the expected picture.
constexpr int kGrid[kH][kW] = {{0, 0, 0, 1, 2}, {3, 3, 1, 1, 0}};
const std::array<std::uint8_t, 3> kColours[4] = {
    {255, 0, 0},   // blue
    {0, 0, 255},   // red
    {0, 255, 0},   // green
    {0, 255, 255}, // yellow
};

// Colours beyond those a variant can hold wrap round: with two levels, index 2 becomes 0 and 3
// becomes 1. packIndices applies the same rule, so both must be given the same number.
Picture expectedPicture(int levels) {
    Picture p(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            std::memcpy(p.at(x, y), kColours[kGrid[y][x] % levels].data(), 3);
    return p;
}

// Rows of palette indices packed at the given depth, bottom-up unless topDown, padded to 4 bytes.
Bytes packIndices(int bits, int levels, bool topDown) {
    // Rounds the bits of a row up to whole 32-bit units: 5 pixels of 4 bits are 20 bits and take 4
    // bytes, 5 of 8 bits are 40 and take 8.
    const std::size_t stride = std::size_t((kW * bits + 31) / 32) * 4;
    Bytes out(stride * kH, 0);
    for (int r = 0; r < kH; ++r) {
        // r counts stored rows and y picture rows. Bottom-up files store the last picture row
        // first.
        const int y = topDown ? r : kH - 1 - r;
        for (int x = 0; x < kW; ++x) {
            const unsigned index = unsigned(kGrid[y][x] % levels);
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is shifted
            // by 4 and x = 1 by 0. Combining with OR works because the buffer starts at zero.
            out[std::size_t(r) * stride + std::size_t(bit / 8)] |=
                std::uint8_t(index << (8 - bits - bit % 8));
        }
    }
    return out;
}

// Rows of packed pixels, each colour turned into a value by encode, bottom-up.
Bytes packPixels(int bytesPerPixel,
                 const std::function<std::uint32_t(const std::array<std::uint8_t, 3>&)>& encode,
                 bool topDown = false) {
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 pixels of 3 bytes are
    // 15 and take 16.
    const std::size_t stride = (std::size_t(kW * bytesPerPixel) + 3) & ~std::size_t(3);
    Bytes out(stride * kH, 0);
    for (int r = 0; r < kH; ++r) {
        const int y = topDown ? r : kH - 1 - r;
        for (int x = 0; x < kW; ++x) {
            // The encoder returns the pixel as one number, which is stored low byte first. For 24
            // bits, blue therefore has to sit in the lowest byte.
            const std::uint32_t v = encode(kColours[kGrid[y][x]]);
            for (int i = 0; i < bytesPerPixel; ++i)
                out[std::size_t(r) * stride + std::size_t(x * bytesPerPixel + i)] =
                    std::uint8_t(v >> (8 * i));
        }
    }
    return out;
}

// Only the first colours are taken, so a file with two levels has a palette of exactly two
// entries.
std::vector<std::array<std::uint8_t, 3>> palette(int levels) {
    return std::vector<std::array<std::uint8_t, 3>>(kColours, kColours + levels);
}

// Channel values are 0 or 255 only, so every mask width represents them exactly.
std::uint32_t withMasks(const std::array<std::uint8_t, 3>& c, std::uint32_t r, std::uint32_t g,
                        std::uint32_t b) {
    // A full channel sets all bits of its mask. The colour is stored blue, green, red, hence index
    // 2 for red.
    return (c[2] ? r : 0) | (c[1] ? g : 0) | (c[0] ? b : 0);
}

struct VariantCase {
    std::string name;
    BmpSpec spec;
    int levels; // colours of the grid the variant can hold
};

// The table behind ReadsEveryVariantIntoTheSamePicture. To add a format, describe its header and
// pack the same grid; the expected picture follows from the number of levels.
std::vector<VariantCase> variantCases() {
    std::vector<VariantCase> cases;
    // Fills in the size of the grid. A height that is already set stays, which is how the top-down
    // cases keep their negative one.
    auto add = [&](std::string name, BmpSpec spec, int levels = 4) {
        spec.width = kW;
        if (spec.height == 0)
            spec.height = kH;
        cases.push_back({std::move(name), std::move(spec), levels});
    };
    add("1-bit palette", {.bits = 1, .palette = palette(2), .pixels = packIndices(1, 2, false)}, 2);
    add("4-bit palette", {.bits = 4, .palette = palette(4), .pixels = packIndices(4, 4, false)});
    add("8-bit palette", {.bits = 8, .palette = palette(4), .pixels = packIndices(8, 4, false)});
    // Top-down needs both halves to agree: the negative height in the header and the rows packed
    // from the top.
    add("8-bit palette, top-down",
        {.height = -kH, .bits = 8, .palette = palette(4), .pixels = packIndices(8, 4, true)});
    add("core header, 8-bit palette",
        {.headerSize = 12, .bits = 8, .palette = palette(4), .pixels = packIndices(8, 4, false)});
    add("core header, 24-bit", {.headerSize = 12, .bits = 24, .pixels = packPixels(3, [](auto& c) {
                                                                  return c[0] | c[1] << 8 | c[2] << 16;
                                                              })});
    add("24-bit, top-down", {.height = -kH,
                             .bits = 24,
                             .pixels = packPixels(
                                 3, [](auto& c) { return c[0] | c[1] << 8 | c[2] << 16; }, true)});
    add("16-bit default 5-5-5",
        {.bits = 16, .pixels = packPixels(2, [](auto& c) { return withMasks(c, 0x7C00, 0x03E0, 0x001F); })});
    add("16-bit bit fields 5-6-5",
        {.bits = 16,
         .compression = 3,
         .masks = {0xF800, 0x07E0, 0x001F},
         .pixels = packPixels(2, [](auto& c) { return withMasks(c, 0xF800, 0x07E0, 0x001F); })});
    // The top byte is set to show that it is ignored, since a picture holds only three channels.
    add("32-bit default", {.bits = 32, .pixels = packPixels(4, [](auto& c) {
                                           return withMasks(c, 0xFF0000, 0xFF00, 0xFF) | 0xFF000000;
                                       })});
    add("32-bit bit fields, red in the low byte",
        {.bits = 32,
         .compression = 3,
         .masks = {0xFF, 0xFF00, 0xFF0000},
         .pixels = packPixels(4, [](auto& c) { return withMasks(c, 0xFF, 0xFF00, 0xFF0000); })});
    // Four masks follow the header here, so the pixels start 16 bytes later, at 70. The alpha bits
    // are set to a middle value and must not affect the colours.
    add("32-bit alpha bit fields after a 40-byte header",
        {.bits = 32,
         .compression = 6,
         .masks = {0xFF00, 0xFF0000, 0xFF000000, 0xFF},
         .pixels = packPixels(4, [](auto& c) { return withMasks(c, 0xFF00, 0xFF0000, 0xFF000000) | 0x80; })});
    // The masks lie inside this header, so the reader must not look for them, or for a palette, in
    // a separate block after it.
    add("v5 header (124 bytes), 32-bit bit fields",
        {.headerSize = 124,
         .bits = 32,
         .compression = 3,
         .masks = {0xFF0000, 0xFF00, 0xFF},
         .pixels = packPixels(4, [](auto& c) { return withMasks(c, 0xFF0000, 0xFF00, 0xFF); })});
    add("v4 header (108 bytes), 24-bit", {.headerSize = 108, .bits = 24, .pixels = packPixels(3, [](auto& c) {
                                                                             return c[0] | c[1] << 8 |
                                                                                    c[2] << 16;
                                                                         })});
    // Bottom row 3 3 1 1 0 as runs, end of line; top row 0 0 as a run, then 0 1 2 as literals
    // (padded to a 16-bit boundary), end of picture.
    add("RLE8", {.bits = 8,
                 .compression = 1,
                 .palette = palette(4),
                 .pixels = {2, 3, 2, 1, 1, 0, 0, 0, 2, 0, 0, 3, 0, 1, 2, 0, 0, 1}});
    // The same drawing as the RLE8 case, with two pixels to a byte. The three literals fill 0x01
    // and 0x20, which already end on a 16-bit boundary, so no padding byte follows.
    add("RLE4", {.bits = 4,
                 .compression = 2,
                 .palette = palette(4),
                 .pixels = {2, 0x33, 2, 0x11, 1, 0x00, 0, 0, 2, 0x00, 0, 3, 0x01, 0x20, 0, 1}});
    return cases;
}

TEST(BmpReader, ReadsEveryVariantIntoTheSamePicture) {
    for (const VariantCase& c : variantCases()) {
        SCOPED_TRACE(c.name);
        Picture decoded;
        ASSERT_NO_THROW(decoded = decodeBmp(buildBmp(c.spec)));
        EXPECT_EQ(decoded, expectedPicture(c.levels));
    }
}

// Scaling must spread the narrow range over 0 to 255; a plain shift to the left would turn 31 into
// 248.
TEST(BmpReader, ScalesNarrowBitFieldsToTheFullRange) {
    // 5-bit 31 is 255, 0 is 0, 16 lands in the middle of the range.
    BmpSpec spec{.width = 3, .height = 1, .bits = 16};
    // Three pixels of two bytes are 6, so the last two zeros pad the row to 8.
    spec.pixels = {0x00, 0x7C, 0x10, 0x42, 0x00, 0x00, 0, 0}; // red 31; grey 16,16,16; black
    const Picture p = decodeBmp(buildBmp(spec));
    EXPECT_EQ(p.at(0, 0)[2], 255);
    EXPECT_EQ(p.at(0, 0)[1], 0);
    // 16 * 255 / 31 is 131 in whole numbers. The tolerance of 1 allows either way of rounding.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p.at(1, 0)[c], 16 * 255 / 31, 1);
    EXPECT_EQ(p.at(2, 0)[0], 0);
}

// Run-length data starts at the bottom left, so the move leads from row 1 to row 0, column 2.
// Pixels never written take palette entry 0, here blue, and not black.
TEST(BmpReader, RleDeltaSkipsPixelsWhichKeepPaletteEntryZero) {
    // Move 2 right and 1 up from the start, draw one red pixel, end of picture.
    BmpSpec spec{.width = 4,
                 .height = 2,
                 .bits = 8,
                 .compression = 1,
                 .palette = palette(4),
                 .pixels = {0, 2, 2, 1, 1, 1, 0, 1}};
    const Picture p = decodeBmp(buildBmp(spec));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool red = (x == 2 && y == 0);
            EXPECT_EQ(0, std::memcmp(p.at(x, y), kColours[red ? 1 : 0].data(), 3)) << x << "," << y;
        }
}

// The widths cover all four paddings: rows of 3, 6, 9 and 12 bytes need 1, 2, 3 and 0 more.
TEST(BmpWriter, RoundTripsThroughTheReaderAtEveryRowPadding) {
    for (int width : {1, 2, 3, 4, 5, 17}) {
        SCOPED_TRACE(width);
        const Picture picture = makeGradientPicture(width, 3);
        EXPECT_EQ(decodeBmp(encodeBmp(picture)), picture);
    }
}

// Checks the bytes directly, as a mistake shared by reader and writer would go unnoticed in a
// round trip.
TEST(BmpWriter, WritesUncompressed24BitBottomUpWithPaddedRows) {
    const Picture picture = makeGradientPicture(3, 2);
    const Bytes b = encodeBmp(picture);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    const std::size_t stride = 12; // 9 bytes of pixels, padded to 12
    // 54 bytes of headers and two rows of 12 make 78.
    ASSERT_EQ(b.size(), 54 + stride * 2);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u); // positive height: bottom-up
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(u32(30), 0u); // no compression
    // The first stored row is the picture's bottom row.
    EXPECT_EQ(0, std::memcmp(&b[54], picture.row(1), 9));
    EXPECT_EQ(0, std::memcmp(&b[54 + stride], picture.row(0), 9));
    // Padding bytes must be zero, which keeps the output the same for the same picture.
    EXPECT_EQ(b[54 + 9], 0);
}

TEST(BmpWriter, RefusesAnEmptyPicture) {
    EXPECT_THROW(encodeBmp(Picture()), Error);
}

// The offsets are those written by buildBmp: 10 for the pixel offset, 14 for the header size, 18
// and 22 for width and height, 28 for the depth, 30 for the compression.
TEST(BmpReader, RefusesHostileOrBrokenFilesWithAnError) {
    const Bytes good = encodeBmp(makeGradientPicture(4, 4));
    struct Broken {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* messagePart;
    };
    // The most negative height has no positive counterpart in 32 bits, so it must be caught before
    // its sign is dropped. A width of 70000 with a height of 1 is small in total and can fail only
    // on the limit for one side.
    const Broken cases[] = {
        {"huge width and height", [](Bytes& b) { put32(b, 18, 100000), put32(b, 22, 100000); }, "too large"},
        {"most negative height", [](Bytes& b) { put32(b, 22, 0x80000000u); }, "too large"},
        {"width beyond the side limit", [](Bytes& b) { put32(b, 18, 70000), put32(b, 22, 1); }, "too large"},
        {"pixel offset beyond the end", [](Bytes& b) { put32(b, 10, 100000); }, "beyond the end"},
        {"pixel offset inside the header", [](Bytes& b) { put32(b, 10, 20); }, "inside the header"},
        {"pixel data cut short", [](Bytes& b) { b.resize(b.size() - 1); }, "truncated"},
        {"header cut short", [](Bytes& b) { b.resize(30); }, "truncated"},
        {"zero height", [](Bytes& b) { put32(b, 22, 0); }, "no pixels"},
        {"negative width", [](Bytes& b) { put32(b, 18, 0xFFFFFFFFu); }, "no pixels"},
        {"unknown header size", [](Bytes& b) { put32(b, 14, 41); }, "header"},
        {"2 bits per pixel", [](Bytes& b) { put16(b, 28, 2); }, "bits per pixel"},
        {"embedded JPEG", [](Bytes& b) { put32(b, 30, 4); }, "compression"},
        {"RLE8 on 24-bit", [](Bytes& b) { put32(b, 30, 1); }, "compression"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for this case, so damage does not add up.
        Bytes bytes = good;
        c.damage(bytes);
        // The message is checked as well as the type. Otherwise a file refused for some other
        // reason would pass unnoticed.
        try {
            decodeBmp(bytes);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
    }
}

// The data breaks off after a run length, before the colour it belongs to. Missing data is
// refused, while pixels skipped on purpose, as in the delta test, are not.
TEST(BmpReader, RleDataEndingEarlyIsAnError) {
    BmpSpec spec{.width = kW,
                 .height = kH,
                 .bits = 8,
                 .compression = 1,
                 .palette = palette(4),
                 .pixels = {2, 3, 2, 1, 1, 0, 0, 0, 3}}; // stops inside the top row
    EXPECT_THROW(decodeBmp(buildBmp(spec)), Error);
}

// The limit counts pixels and includes its own value: 20 * 20 = 400 passes at 400 and fails at
// 399.
TEST(BmpReader, RefusesASizeAboveTheCallersLimit) {
    const Bytes bytes = encodeBmp(makeGradientPicture(20, 20));
    EXPECT_THROW(decodeBmp(bytes, 399), Error);
    EXPECT_NO_THROW(decodeBmp(bytes, 400));
}

} // namespace
} // namespace vistrel

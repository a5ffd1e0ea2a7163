/*
 * Checks PNG decoding against small files that libpng itself writes, and checks the encoder by
 * taking its output apart and by decoding it again. A PngSpec passes through the local writePng to
 * become file bytes, decodePng turns those into a Picture, and the pixels are compared with a
 * table of expected colours. In the other direction, chunks splits encoded bytes into typed
 * pieces, idatStream joins the pixel data and zlib inflates it, so the compressed stream is judged
 * without the project's own decoder. The failure tests edit a good file at fixed header offsets or
 * cut it short.
 */
#include "core/cancel_token.h"
#include "core/error.h"
#include "core/png_codec.h"

#include "support/picture_makers.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// ---- PNG files made with libpng directly, in every colour type ----

struct PngSpec {
    // The cases below fill this struct by position, so adding or reordering a field changes what
    // their values mean.
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS for palette files
    bool greyKey = false;               // tRNS colour key for grey files
    png_uint_16 keyValue = 0;
    // libpng works out the row length from width, depth and colour type, so a row must hold that
    // many bytes and there must be height rows. Two 16-bit grey pixels take 4 bytes; four 2-bit
    // palette pixels take 1.
    std::vector<std::vector<png_byte>> rows; // packed rows exactly as stored
};

// libpng hands over its output in pieces of its own choosing. The io pointer is the Bytes given to
// png_set_write_fn, which must stay alive until writing ends.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Calls further down that pass a picture and a sink go to the encoder's overload of the same name,
// not to this one.
Bytes writePng(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero.
    // ADD_FAILURE records it because the ASSERT macros return without a value and cannot be used
    // in a function that returns Bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test file";
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    // The alpha list may be shorter than the palette: PNG counts the entries past its end as
    // opaque.
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    if (s.greyKey) {
        // For a grey file tRNS holds one sample value instead of an alpha list, so the count is 0
        // and the value travels in png_color_16.
        png_color_16 key{};
        key.gray = s.keyValue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // This writes the chunks that come before the pixel data, so the palette and transparency have
    // to be set by now.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : s.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // For an interlaced file libpng goes over the rows once per Adam7 pass, which is why it gets
    // pointers to the whole picture at once.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

using Bgr = std::array<int, 3>;

// The spec's rows hold red first, as PNG stores them, while the expected values are blue, green,
// red.
struct ColourTypeCase {
    const char* name;
    PngSpec spec;
    std::vector<Bgr> expected; // row by row; a negative value means "about half" (127 or 128)
};

std::vector<ColourTypeCase> colourTypeCases() {
    const png_color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
    std::vector<ColourTypeCase> cases;
    // 2 x 2 pictures unless said otherwise.
    cases.push_back({"grey 1-bit",
                     {2, 2, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, false, 0, {{0x80}, {0x40}}},
                     {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}});
    // 0x70 is 01 11 00 00 in binary: samples 1 and 3 scale by 255 / 3 to 85 and 255, and the last
    // four bits are padding.
    cases.push_back({"grey 2-bit",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, false, 0, {{0x70}}},
                     {{85, 85, 85}, {255, 255, 255}}});
    cases.push_back({"grey 8-bit",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, false, 0, {{10, 200}}},
                     {{10, 10, 10}, {200, 200, 200}}});
    // Both bytes of a sample are equal, so dropping the low byte and dividing by 257 agree: 0x8080
    // gives 128 either way.
    cases.push_back({"grey 16-bit",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, false, 0, {{0x80, 0x80, 0xFF, 0xFF}}},
                     {{128, 128, 128}, {255, 255, 255}}});
    // Value 7 matches the key and shows the white background; its neighbour 8 must stay as it is.
    cases.push_back({"grey with a transparent key value",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, true, 7, {{7, 8}}},
                     {{255, 255, 255}, {8, 8, 8}}});
    // The second pixel is black with alpha 0, so white can come only from the background.
    cases.push_back({"grey and alpha 8-bit",
                     {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, false, 0, {{50, 255, 0, 0}}},
                     {{50, 50, 50}, {255, 255, 255}}});
    cases.push_back({"rgb 8-bit",
                     {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, false, 0, {{1, 2, 3, 250, 251, 252}}},
                     {{3, 2, 1}, {252, 251, 250}}});
    cases.push_back(
        {"rgb 16-bit",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, false, 0, {{0xFF, 0xFF, 0x80, 0x80, 0, 0}}},
         {{0, 128, 255}}});
    // Black at alpha 128 over white gives 255 * (255 - 128) / 255 = 127; the -1 entries leave room
    // for rounding to 128.
    cases.push_back({"rgba 8-bit: opaque, clear and half-transparent black",
                     {3,
                      1,
                      PNG_COLOR_TYPE_RGB_ALPHA,
                      8,
                      false,
                      {},
                      {},
                      false,
                      0,
                      {{10, 20, 30, 255, 10, 20, 30, 0, 0, 0, 0, 128}}},
                     {{30, 20, 10}, {255, 255, 255}, {-1, -1, -1}}});
    cases.push_back({"rgba 16-bit",
                     {2,
                      1,
                      PNG_COLOR_TYPE_RGB_ALPHA,
                      16,
                      false,
                      {},
                      {},
                      false,
                      0,
                      {{0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}}},
                     {{0, 0, 255}, {255, 255, 255}}});
    // 0x1B is 00 01 10 11 in binary, so the pixels use indices 0, 1, 2 and 3, high bits first.
    cases.push_back(
        {"palette 2-bit",
         {4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {red, green, blue, black}, {}, false, 0, {{0x1B}}},
         {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}}});
    // Two alpha values for three colours: index 0 is clear and turns white, 1 is opaque green, and
    // 2 has no entry and stays opaque blue.
    cases.push_back(
        {"palette 8-bit with tRNS",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {red, green, blue}, {0, 255}, false, 0, {{0, 1, 2}}},
         {{255, 255, 255}, {0, 255, 0}, {255, 0, 0}}});
    // Adam7 spreads a 9 x 9 picture over all seven passes.
    PngSpec interlaced{9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, false, 0, {}};
    std::vector<Bgr> interlacedExpected;
    for (int y = 0; y < 9; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < 9; ++x) {
            // The largest value is 8 * 20 = 160, so each fits a byte. Pixel (3, 2) is stored as
            // 60, 40, 5 and expected as 5, 40, 60.
            row.insert(row.end(), {png_byte(x * 20), png_byte(y * 20), png_byte(x + y)});
            interlacedExpected.push_back({x + y, y * 20, x * 20});
        }
        interlaced.rows.push_back(row);
    }
    cases.push_back({"rgb 8-bit interlaced", interlaced, interlacedExpected});
    return cases;
}

TEST(PngDecoder, EveryColourTypeAndDepthBecomes24BitOnWhite) {
    for (const ColourTypeCase& c : colourTypeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = writePng(c.spec);
        Picture p;
        ASSERT_NO_THROW(p = decodePng(file));
        // The size is asserted before the pixels are read, because a larger picture would index
        // past the end of the expected values.
        ASSERT_EQ(p.width(), c.spec.width);
        ASSERT_EQ(p.height(), c.spec.height);
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                const Bgr& want = c.expected[std::size_t(y * p.width() + x)];
                for (int ch = 0; ch < 3; ++ch) {
                    if (want[std::size_t(ch)] < 0)
                        EXPECT_NEAR(p.at(x, y)[ch], 127.5, 1) << x << "," << y << " channel " << ch;
                    else
                        EXPECT_EQ(p.at(x, y)[ch], want[std::size_t(ch)])
                            << x << "," << y << " channel " << ch;
                }
            }
        }
    }
}

struct Chunk {
    std::string type;
    Bytes data;
};

std::vector<Chunk> chunks(const Bytes& png) {
    std::vector<Chunk> out;
    // The first chunk follows the 8-byte signature.
    std::size_t at = 8;
    // A chunk has 12 bytes besides its data: a big-endian length, a type and a checksum of 4 bytes
    // each. The length counts the data alone.
    while (at + 12 <= png.size()) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        out.push_back({std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                       Bytes(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    // Bytes left over after the last chunk fail here, and so does an empty output, since the walk
    // starts at 8.
    EXPECT_EQ(at, png.size());
    return out;
}

TEST(PngEncoder, WritesOnlyHeaderDataAndEndAsRgb8WithoutInterlace) {
    const Bytes png = encodePng(test::makePhotoLikePicture(300, 200));
    const std::vector<Chunk> list = chunks(png);
    // Fatal, because front, back and list[1] are read below.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list.front().type, "IHDR");
    EXPECT_EQ(list.back().type, "IEND");
    for (std::size_t i = 1; i + 1 < list.size(); ++i)
        EXPECT_EQ(list[i].type, "IDAT");
    const Bytes& ihdr = list.front().data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(ihdr[8], 8);  // bit depth
    EXPECT_EQ(ihdr[9], 2);  // colour type RGB
    EXPECT_EQ(ihdr[12], 0); // no interlace
    // The zlib stream header records the strongest compression level class (7 to 9).
    EXPECT_EQ(list[1].data[1] >> 6, 3);
}

TEST(PngEncoder, RoundTripsExactly) {
    for (auto size : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 48}}) {
        const Picture picture = test::makeGradientPicture(size.first, size.second);
        EXPECT_EQ(decodePng(encodePng(picture)), picture);
    }
}

// The IDAT chunks' data joined: the zlib stream of the filtered rows.
Bytes idatStream(const Bytes& png) {
    // Chunk borders may fall anywhere in the zlib stream, so the pieces mean something only once
    // joined in file order.
    Bytes stream;
    for (const Chunk& chunk : chunks(png))
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    return stream;
}

// The stream inflated, with zlib checking the checksum; empty when zlib refuses it.
Bytes inflated(const Bytes& stream, std::size_t expected) {
    // The spare byte exposes a stream that is too long: one extra byte comes back as expected + 1,
    // and more than that makes uncompress fail for lack of room.
    Bytes out(expected + 1);
    uLongf length = uLongf(out.size());
    if (uncompress(out.data(), &length, stream.data(), uLong(stream.size())) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

PngWriteOptions onThreads(int threads) {
    PngWriteOptions options;
    options.threads = threads;
    return options;
}

std::size_t oneStreamSize(const Bytes& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_FILTERED), Z_OK);
    // With deflateBound's room a single Z_FINISH call can complete the stream, which the check on
    // Z_STREAM_END relies on.
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const std::size_t size = out.size() - z.avail_out;
    deflateEnd(&z);
    return size;
}

// The pixel data is compressed in blocks on several threads: sizes below one block, across a
// few and across many (a narrow picture, whose primed window spans many rows) give one valid
// zlib stream (zlib checks its checksum) of exactly the filtered rows, the same bytes on any
// number of threads, within 1 % of one level-9 stream of the same data, and the picture back.
TEST(PngEncoder, BlocksCompressedInParallelMakeOneValidStream) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{5, 3}, Case{300, 200}, Case{600, 500}, Case{7, 20000}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Picture picture = test::makePhotoLikePicture(c.width, c.height, 4);
        Bytes one, four;
        writePng(picture, [&](ByteView b) { one.insert(one.end(), b.begin(), b.end()); }, {}, onThreads(1));
        writePng(picture, [&](ByteView b) { four.insert(four.end(), b.begin(), b.end()); }, {}, onThreads(4));
        EXPECT_EQ(one, four);
        // Each filtered row is one filter byte plus three bytes per pixel: 5 x 3 gives 16 * 3 = 48
        // bytes.
        const std::size_t rows = (std::size_t(c.width) * 3 + 1) * std::size_t(c.height);
        const Bytes stream = idatStream(four);
        const Bytes filtered = inflated(stream, rows);
        ASSERT_EQ(filtered.size(), rows);
        // The 16 extra bytes matter for the smallest picture, where 1 % is less than a byte.
        EXPECT_LE(double(stream.size()), 1.01 * double(oneStreamSize(filtered)) + 16);
        EXPECT_EQ(decodePng(four), picture);
    }
}

// Progress ends at 100; a set cancel flag stops the write with nothing given to the sink after
// the header chunks; a sink that fails stops it with the sink's error.
TEST(PngEncoder, ProgressCancelAndFailingSink) {
    const Picture picture = test::makePhotoLikePicture(400, 400, 2);
    std::atomic<int> highest{0};
    PngWriteOptions options;
    options.progress = [&](int percent) {
        int seen = highest.load();
        // Keeps the maximum even if calls overlap. A failed exchange reloads seen: with 55 to
        // store and 60 already put there by another call, the loop ends and 60 stays.
        while (percent > seen && !highest.compare_exchange_weak(seen, percent)) {
        }
    };
    Bytes out;
    writePng(picture, [&](ByteView b) { out.insert(out.end(), b.begin(), b.end()); }, {}, options);
    EXPECT_EQ(highest.load(), 100);

    // Set before the write starts, so the result does not depend on timing.
    std::atomic<bool> cancel{true};
    PngWriteOptions cancelled;
    cancelled.cancel = &cancel;
    Bytes partial;
    EXPECT_THROW(writePng(picture, [&](ByteView b) { partial.insert(partial.end(), b.begin(), b.end()); }, {},
                          cancelled),
                 Cancelled);
    for (const Chunk& chunk : chunks(partial))
        EXPECT_NE(chunk.type, "IDAT");

    int calls = 0;
    EXPECT_THROW(writePng(picture,
                          [&](ByteView) {
                              // Failing on the third call lets two pieces through first, so the
                              // error arises in the middle of a write.
                              if (++calls == 3)
                                  throw Error("disk full");
                          }),
                 Error);
}

TEST(PngDecoder, BrokenOrHostileFilesGiveAnError) {
    const Bytes good = encodePng(test::makeGradientPicture(16, 16));
    // A header claiming width x height, with a correct checksum.
    auto withSize = [&good](std::uint32_t width, std::uint32_t height) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) {
            // Width sits at bytes 16 to 19 and height at 20 to 23, high byte first: 100000 becomes
            // 00 01 86 A0.
            b[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
            b[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
        }
        // The checksum covers the 4 type bytes and the 13 header bytes from offset 12, and is
        // stored at 29. Without the update, the file would fail on its checksum rather than its
        // size.
        const std::uint32_t crc = std::uint32_t(crc32(0, &b[12], 17));
        for (int i = 0; i < 4; ++i)
            b[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        return b;
    };
    Bytes cut = good;
    cut.resize(good.size() / 2);
    Bytes damaged = good;
    damaged[20] ^= 1; // inside the header: its checksum no longer matches
    const struct {
        const char* name;
        Bytes bytes;
        const char* messageStart;
    } cases[] = {
        {"cut in the middle of the pixel data", cut, "PNG error: "},
        {"signature only", Bytes(good.begin(), good.begin() + 8), "PNG error: "},
        {"damaged header", damaged, "PNG error: "},
        {"width beyond the side limit", withSize(100000, 1), "Picture too large"},
        {"100000 x 100000 pixels", withSize(100000, 100000), "Picture too large"},
        {"60000 x 60000 pixels", withSize(60000, 60000), "Picture too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodePng(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
        }
    }
}

TEST(PngDecoder, ChunkCutShortAfterThePixelDataIsNeverRead) {
    // A text chunk after the pixel data whose length runs past the end of the file: the
    // picture is whole before it, so it still loads.
    const Picture picture = test::makeGradientPicture(16, 16);
    Bytes png = encodePng(picture);
    // The end chunk has no data, so it is just the 12 bytes of length, type and checksum.
    png.resize(png.size() - 12); // without the end chunk
    // The length claims 2147483647 bytes, but two follow.
    const Bytes claim = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'a', 'b'};
    png.insert(png.end(), claim.begin(), claim.end());
    EXPECT_EQ(decodePng(png), picture);
}

TEST(PngDecoder, RefusesASizeAboveTheCallersLimitBeforeDecoding) {
    const Bytes bytes = encodePng(test::makeGradientPicture(20, 20));
    // The limit counts pixels and is inclusive: 20 * 20 = 400 is refused at 399 and accepted at
    // 400.
    EXPECT_THROW(decodePng(bytes, 399), Error);
    EXPECT_NO_THROW(decodePng(bytes, 400));
}

} // namespace
} // namespace vistrel

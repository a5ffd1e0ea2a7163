#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/visual_difference.h"

#include "support/picture_makers.h"

#include <cstdio>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace vistrel {
namespace {

using test::makeGradientPicture;
using test::makePhotoLikePicture;
using test::makeSolidPicture;

struct Segment {
    // Second byte of the two-byte code, so FF C0 is kept as 0xC0.
    int marker;
    Bytes data; // without the length field
};

// The marker segments of a JPEG file from SOI up to and including the first SOS.
std::vector<Segment> headerSegments(const Bytes& jpeg) {
    std::vector<Segment> out;
    // A non-fatal check, since gtest's fatal ones need a void function. Input this short also
    // fails the loop condition below, so the result is then empty.
    EXPECT_TRUE(jpeg.size() > 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. With 00 10 it
        // is 16, and the data is the 14 bytes from at + 4 up to at + 18.
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        out.push_back({marker, Bytes(jpeg.begin() + long(at) + 4, jpeg.begin() + long(at + 2 + length))});
        // Entropy-coded data follows SOS without a length of its own, so walking by lengths cannot
        // go on past it.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return out;
}

// Returns the first match, or null if there is none. The pointer refers into the vector, so the
// caller must keep that vector alive and unchanged while using it.
const Segment* find(const std::vector<Segment>& segments, int marker) {
    for (const Segment& s : segments)
        if (s.marker == marker)
            return &s;
    return nullptr;
}

TEST(JpegEncoder, WritesJfifWithTheLibraryDefaultsAndTheScanModeAsked) {
    const Picture picture = makePhotoLikePicture(64, 48);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<Segment> segments = headerSegments(encodeJpeg(picture, {74, progressive}));
        ASSERT_FALSE(segments.empty());
        // JFIF APP0 first: version 1.01, density unit 0, densities 1 and 1.
        const Segment& app0 = segments.front();
        ASSERT_EQ(app0.marker, 0xE0);
        // The checks below read up to index 11, so a shorter block has to end the test here.
        ASSERT_GE(app0.data.size(), 12u);
        // The explicit length 5 keeps the terminating zero byte in the comparison; a plain literal
        // would stop before it.
        EXPECT_EQ(std::string(app0.data.begin(), app0.data.begin() + 5), std::string("JFIF\0", 5));
        EXPECT_EQ(app0.data[5], 1);
        EXPECT_EQ(app0.data[6], 1);
        EXPECT_EQ(app0.data[7], 0);
        // Indices 9 and 11 are the low bytes of the two big-endian 16-bit densities.
        EXPECT_EQ(app0.data[9], 1);
        EXPECT_EQ(app0.data[11], 1);
        EXPECT_EQ(find(segments, 0xE1), nullptr) << "no EXIF block";
        // Start of frame: SOF0 baseline or SOF2 progressive; three components, luma 2x2, chroma 1x1.
        const Segment* sof = find(segments, progressive ? 0xC2 : 0xC0);
        ASSERT_NE(sof, nullptr);
        EXPECT_EQ(find(segments, progressive ? 0xC0 : 0xC2), nullptr);
        // Six fixed bytes (precision, height, width, component count) and three for each
        // component, 15 in all.
        ASSERT_EQ(sof->data.size(), 6u + 3 * 3);
        EXPECT_EQ(sof->data[5], 3);
        // Each component entry is id, sampling, table number, so the sampling bytes sit at 7, 10
        // and 13. The high nibble is horizontal and the low one vertical: 0x22 against 0x11 means
        // chroma at half size both ways.
        EXPECT_EQ(sof->data[7], 0x22);
        EXPECT_EQ(sof->data[10], 0x11);
        EXPECT_EQ(sof->data[13], 0x11);
    }
}

// The chroma sampling shows in the frame header as the luma component's factors (chroma stays
// 1x1); optimized tables make a baseline file smaller with exactly the same pixels and change
// nothing in a progressive one, which always has them.
TEST(JpegEncoder, SubsamplingAndOptimizedTablesAsAsked) {
    const Picture picture = makePhotoLikePicture(67, 45, 2); // partial MCUs every way
    struct Case {
        ChromaSubsampling subsampling;
        std::uint8_t lumaFactors;
    };
    for (const Case& c : {Case{ChromaSubsampling::S420, 0x22}, Case{ChromaSubsampling::S422, 0x21},
                          Case{ChromaSubsampling::S444, 0x11}}) {
        SCOPED_TRACE(subsamplingName(c.subsampling));
        const Bytes standard = encodeJpeg(picture, {74, JpegEncoding{false, false, c.subsampling}});
        const Bytes optimized = encodeJpeg(picture, {74, JpegEncoding{false, true, c.subsampling}});
        for (const Bytes* file : {&standard, &optimized}) {
            const std::vector<Segment> segments = headerSegments(*file);
            const Segment* sof = find(segments, 0xC0);
            ASSERT_NE(sof, nullptr);
            ASSERT_EQ(sof->data.size(), 6u + 3 * 3);
            EXPECT_EQ(sof->data[7], c.lumaFactors);
            EXPECT_EQ(sof->data[10], 0x11);
            EXPECT_EQ(sof->data[13], 0x11);
        }
        EXPECT_LT(optimized.size(), standard.size());
        EXPECT_EQ(decodeJpeg(optimized), decodeJpeg(standard));
        EXPECT_EQ(encodeJpeg(picture, {74, JpegEncoding{true, true, c.subsampling}}),
                  encodeJpeg(picture, {74, JpegEncoding{true, false, c.subsampling}}));
    }
    // Each subsampling gives other pixels; 4:4:4 keeps colour closest to the picture.
    const Picture at420 = decodeJpeg(encodeJpeg(picture, {90, JpegEncoding{false, false, ChromaSubsampling::S420}}));
    const Picture at444 = decodeJpeg(encodeJpeg(picture, {90, JpegEncoding{false, false, ChromaSubsampling::S444}}));
    EXPECT_NE(at420, at444);
}

TEST(JpegEncoder, SubsamplingNamesReadBack) {
    for (ChromaSubsampling s : {ChromaSubsampling::S420, ChromaSubsampling::S422, ChromaSubsampling::S444})
        EXPECT_EQ(parseSubsampling(subsamplingName(s)), s);
    for (const char* wrong : {"", "411", "4:2:0", "444 ", "0420"})
        EXPECT_EQ(parseSubsampling(wrong), std::nullopt) << wrong;
}

// A scaled decode gives ceil(side * scale / 8) pixels a side; the scale chosen for a reduction
// is the smallest whose decode is at least twice the target both ways.
TEST(JpegDecoder, DctScaledDecodeAndTheScaleForAReduction) {
    const Picture photo = makePhotoLikePicture(203, 101, 6);
    const Bytes jpeg = encodeJpeg(photo, {90, false});
    EXPECT_EQ(readJpegSize(jpeg), (std::pair{203, 101}));
    EXPECT_EQ(readJpegSize(Bytes{0xFF, 0xD8, 0xFF}), std::nullopt);
    for (const int eighths : {1, 3, 4, 8}) {
        SCOPED_TRACE(eighths);
        Picture scaled;
        decodeJpeg(jpeg, scaled, nullptr, {}, nullptr, nullptr, eighths);
        EXPECT_EQ(scaled.width(), (203 * eighths + 7) / 8);
        EXPECT_EQ(scaled.height(), (101 * eighths + 7) / 8);
    }
    Picture full;
    decodeJpeg(jpeg, full, nullptr, {}, nullptr, nullptr, 8);
    EXPECT_EQ(full, decodeJpeg(jpeg));

    struct Case {
        int width, height, targetWidth, targetHeight, eighths;
    };
    for (const Case c : {Case{6000, 4000, 1280, 853, 4}, Case{800, 600, 100, 75, 2}, Case{801, 600, 100, 75, 2},
                         Case{800, 599, 100, 75, 2}, Case{800, 590, 100, 75, 3}, Case{16, 16, 1, 1, 1}, Case{100, 100, 60, 60, 8},
                         Case{100, 100, 200, 200, 8}, Case{4000, 6000, 853, 1280, 4}})
        EXPECT_EQ(jpegScaleFor(c.width, c.height, c.targetWidth, c.targetHeight), c.eighths)
            << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight;
}

TEST(JpegEncoder, QualityZeroEncodesLikeOneWithBaselineQuantizers) {
    const Picture picture = makePhotoLikePicture(40, 30);
    const Bytes zero = encodeJpeg(picture, {0, false});
    EXPECT_EQ(zero, encodeJpeg(picture, {1, false}));
    // Quantizer tables stay 8-bit (values up to 255) even at the lowest quality.
    const std::vector<Segment> segments = headerSegments(zero);
    // The high nibble of a table's first byte is its precision, 0 for 8-bit values. At quality 1
    // libjpeg scales its base tables by 50, so an entry of 16 would become 800 and need 16 bits if
    // it were not limited to 255.
    for (const Segment& s : segments)
        if (s.marker == 0xDB)
            EXPECT_EQ(s.data[0] >> 4, 0);
    EXPECT_LT(zero.size(), encodeJpeg(picture, {90, false}).size());
}

TEST(JpegCodec, DecodesItsOwnOutputCloseToTheOriginal) {
    // With 2x2 luma sampling a coding unit covers 16 x 16 pixels. 67 leaves 3 columns over and 45
    // leaves 13 rows, so the padding at both edges must be cropped again on decoding.
    const Picture picture = makeGradientPicture(67, 45); // not a multiple of the block size
    for (bool progressive : {false, true}) {
        const Picture decoded = decodeJpeg(encodeJpeg(picture, {95, progressive}));
        ASSERT_EQ(decoded.width(), 67);
        ASSERT_EQ(decoded.height(), 45);
        EXPECT_LT(visualDifference(picture, decoded), 4.0);
    }
}

// ---- files made with libjpeg directly: grey and CMYK ----

struct RawEncoder {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // Null makes jpeg_mem_dest allocate the output with malloc, which is why finish releases it
    // with std::free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Leaves the compressor started and ready for scanlines. An object serves for one file,
    // because finish destroys the compressor.
    RawEncoder(int width, int height, int components, J_COLOR_SPACE space) {
        // The error manager must be in place before jpeg_create_compress, which may already report
        // through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        // The defaults are chosen from in_color_space, so that has to be set first. They also set
        // a quality, so jpeg_set_quality must come afterwards.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 100, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
    }
    // Expects tightly packed rows, at least height times stride bytes. Call it once.
    Bytes finish(const std::vector<std::uint8_t>& samples) {
        const std::size_t stride = cinfo.image_width * std::size_t(cinfo.input_components);
        // jpeg_write_scanlines advances next_scanline itself, which both ends the loop and selects
        // the next row.
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&samples[cinfo.next_scanline * stride]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        // Only this call flushes the last data and settles buffer and size, so the copy has to
        // come after it.
        jpeg_finish_compress(&cinfo);
        Bytes out(buffer, buffer + size);
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return out;
    }
};

TEST(JpegDecoder, GreyFileGivesTheGreyValueInAllThreeChannels) {
    const int w = 16, h = 8;
    std::vector<std::uint8_t> grey(w * h);
    for (int i = 0; i < w * h; ++i)
        grey[std::size_t(i)] = std::uint8_t(60 + (i % w) * 8);
    // The samples run from 60 in column 0 to 180 in column 15, the same in every row, which stays
    // clear of clipping at 0 and 255.
    const Picture p = decodeJpeg(RawEncoder(w, h, 1, JCS_GRAYSCALE).finish(grey));
    ASSERT_EQ(p.width(), w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(p.at(x, y)[0], p.at(x, y)[1]);
            EXPECT_EQ(p.at(x, y)[0], p.at(x, y)[2]);
            // Even at quality 100 the transform and quantizing round, hence the tolerance of 2;
            // the equality of the three channels is exact.
            EXPECT_NEAR(p.at(x, y)[0], grey[std::size_t(y * w + x)], 2);
        }
}

TEST(JpegDecoder, AdobeCmykFileIsConvertedToRgb) {
    // Adobe software stores ink inverted (255 = no ink); libjpeg writes the Adobe marker for CMYK.
    // Left half: no ink at all (white); right half: full magenta and yellow ink (red).
    const int w = 16, h = 8;
    // Four bytes a pixel in the order C, M, Y, K. The colours meet at column 8, an 8 x 8 block
    // edge, so no block mixes them and the values stay close to pure.
    std::vector<std::uint8_t> cmyk;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < w / 2)
                cmyk.insert(cmyk.end(), {255, 255, 255, 255});
            else
                cmyk.insert(cmyk.end(), {255, 0, 0, 255});
        }
    const Picture p = decodeJpeg(RawEncoder(w, h, 4, JCS_CMYK).finish(cmyk));
    const std::uint8_t* white = p.at(2, 4);
    const std::uint8_t* red = p.at(13, 4);
    EXPECT_GE(white[0], 250);
    EXPECT_GE(white[1], 250);
    EXPECT_GE(white[2], 250);
    // Blue and green near 0 with red near 255. A missed inversion or swapped channels would fail
    // here or in the white checks.
    EXPECT_LE(red[0], 5);
    EXPECT_LE(red[1], 5);
    EXPECT_GE(red[2], 250);
}

TEST(JpegDecoder, FileCutOffInTheMiddleLoadsWithTheRestMidGrey) {
    const Picture picture = makeSolidPicture(256, 256, 0, 0, 0);
    // Baseline stores the blocks from top to bottom in one scan, so the first half of the bytes
    // holds the upper part of the picture in full.
    Bytes jpeg = encodeJpeg(picture, {90, false});
    jpeg.resize(jpeg.size() / 2);
    Picture p;
    ASSERT_NO_THROW(p = decodeJpeg(jpeg));
    ASSERT_EQ(p.width(), 256);
    ASSERT_EQ(p.height(), 256);
    EXPECT_LE(p.at(10, 0)[1], 5) << "the top is still the black picture";
    // Blocks without data keep zero coefficients, and zero is the middle level, 128, after the
    // level shift. Black around it makes the missing part easy to tell apart.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p.at(255, 255)[c], 128, 2) << "the missing bottom is mid-grey";
}

TEST(JpegDecoder, LibraryErrorsReadJpegErrorWithTheMessageCode) {
    const std::vector<Bytes> broken = {
        {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, // garbage after the start marker
        {0xFF, 0xD8, 0xFF},                                     // nothing after it
        {0xFF, 0xD8, 0xFF, 0xD9},                               // end of image without a frame
    };
    for (const Bytes& bytes : broken) {
        try {
            decodeJpeg(bytes);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            ASSERT_EQ(message.rfind("JPEG error #", 0), 0u) << message;
            // The prefix is 12 characters long. atoi gives 0 when no digits follow, so a positive
            // result shows that a number is there.
            EXPECT_GT(std::atoi(message.c_str() + 12), 0) << message;
        }
    }
}

TEST(JpegDecoder, RefusesAHugeFrameBeforeAllocating) {
    Bytes jpeg = encodeJpeg(makeGradientPicture(16, 16), {50, false});
    // Rewrite the frame header to claim 60000 x 60000 pixels.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        // After the marker come two length bytes and one precision byte, which puts the height at
        // i + 5 and the width at i + 7. 0xEA60 is 60000.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60; // height
            jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60; // width
            break;
        }
    }
    try {
        decodeJpeg(jpeg);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
    // The extra argument limits the pixel count: 20 x 20 is 400, one more than the 399 allowed.
    EXPECT_THROW(decodeJpeg(encodeJpeg(makeGradientPicture(20, 20), {50, false}), 399), Error);
}

TEST(JpegEncoder, LibraryRefusalCarriesTheLibrarysMessage) {
    // The library takes at most 65500 pixels a side; the picture type allows a little more.
    const Picture tooWide(65501, 1);
    try {
        encodeJpeg(tooWide, {74, true});
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
    }
}

// ---- caller-owned buffers and cancellation ----

TEST(JpegEncoder, EncodesIntoTheCallersBytesReusingTheirBuffer) {
    const Picture large = makePhotoLikePicture(320, 240);
    const Picture small = makePhotoLikePicture(32, 24, 7);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        Bytes out(100000, 0xEE); // old content is dropped, not appended to
        encodeJpeg(large, {74, progressive}, out);
        EXPECT_EQ(out, encodeJpeg(large, {74, progressive}));
        // Taken after the large encode, so the buffer already fits it. The small encode in between
        // must not shrink or replace it, or the last comparison fails.
        const std::uint8_t* buffer = out.data();
        const std::size_t capacity = out.capacity();
        encodeJpeg(small, {74, progressive}, out);
        EXPECT_EQ(out, encodeJpeg(small, {74, progressive}));
        encodeJpeg(large, {74, progressive}, out);
        EXPECT_EQ(out, encodeJpeg(large, {74, progressive}));
        EXPECT_EQ(out.data(), buffer) << "the same buffer, no new allocation";
        EXPECT_EQ(out.capacity(), capacity);
    }
}

TEST(JpegDecoder, DecodesIntoTheCallersPictureReusingItsPixels) {
    const Bytes first = encodeJpeg(makePhotoLikePicture(96, 64), {80, true});
    const Bytes second = encodeJpeg(makePhotoLikePicture(96, 64, 9), {80, false});
    const Bytes other = encodeJpeg(makePhotoLikePicture(40, 30), {80, false});
    Picture into;
    decodeJpeg(first, into);
    EXPECT_EQ(into, decodeJpeg(first));
    // The second file has the same 96 x 64 size but another scan mode, so the reuse must not
    // depend on the mode.
    const std::uint8_t* pixels = into.data();
    decodeJpeg(second, into);
    EXPECT_EQ(into, decodeJpeg(second));
    EXPECT_EQ(into.data(), pixels) << "same size: the same pixel buffer";
    decodeJpeg(other, into);
    EXPECT_EQ(into, decodeJpeg(other)) << "another size: a picture of that size";
}

TEST(JpegCodec, ACancelFlagThatIsSetStopsEncodeAndDecodeWithCancelled) {
    // A cancel is not a failure of the input: handlers that report Errors never see it.
    static_assert(!std::is_base_of_v<Error, Cancelled>);
    const Picture picture = makePhotoLikePicture(64, 48);
    std::atomic<bool> cancel{true};
    const std::atomic<bool> go{false};
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Bytes jpeg = encodeJpeg(picture, {74, progressive});
        Bytes out;
        Picture into;
        EXPECT_THROW(encodeJpeg(picture, {74, progressive}, out, &cancel), Cancelled);
        EXPECT_THROW(decodeJpeg(jpeg, into, &cancel), Cancelled);
        // The same buffers work again afterwards; a flag that stays false changes nothing.
        encodeJpeg(picture, {74, progressive}, out, &go);
        EXPECT_EQ(out, jpeg);
        decodeJpeg(jpeg, into, &go);
        EXPECT_EQ(into, decodeJpeg(jpeg));
    }
}

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

// The probe writes its progressive file by rewriting a baseline one, so that the decoded view
// comes from the baseline file (no coefficient buffer). Both must equal the direct way.
TEST(JpegTranscode, BaselineRewrittenAsProgressiveEqualsTheDirectEncodeAndDecodesAlike) {
    struct Case {
        Picture picture;
        int quality;
    };
    const Case cases[] = {
        {makePhotoLikePicture(320, 240, 3), 74},
        {makePhotoLikePicture(17, 13, 5), 1},   // partial blocks and MCUs, coarsest tables
        {makeGradientPicture(257, 31), 100},    // finest tables
        {makeSolidPicture(64, 64, 10, 200, 30), 50},
    };
    // A coefficient buffer kept between rewrites, from a large file to smaller ones and back, and
    // after a failed rewrite: what an earlier file left in it must not show in a later one.
    CoefficientBuffer kept;
    const Bytes broken{0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    for (const bool reuse : {false, true}) {
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                const Case& c = cases[round == 0 ? i : std::size(cases) - 1 - i];
                SCOPED_TRACE(::testing::Message() << c.picture.width() << "x" << c.picture.height() << " q"
                                                  << c.quality << (reuse ? ", buffer kept" : ""));
                const Bytes baseline = encodeJpeg(c.picture, {c.quality, false});
                Bytes rewritten;
                transcodeToProgressive(baseline, rewritten, nullptr, reuse ? &kept : nullptr);
                EXPECT_EQ(rewritten, encodeJpeg(c.picture, {c.quality, true}));
                EXPECT_EQ(decodeJpeg(baseline), decodeJpeg(rewritten));
            }
            Bytes out;
            EXPECT_THROW(transcodeToProgressive(broken, out, nullptr, reuse ? &kept : nullptr), Error);
        }
    }
    // The other chroma samplings, from standard and optimized baseline files alike.
    for (const Case& c : cases)
        for (ChromaSubsampling s : {ChromaSubsampling::S422, ChromaSubsampling::S444})
            for (const bool optimized : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.picture.width() << "x" << c.picture.height() << " q"
                                                  << c.quality << " " << subsamplingName(s)
                                                  << (optimized ? " optimized" : ""));
                const Bytes baseline = encodeJpeg(c.picture, {c.quality, JpegEncoding{false, optimized, s}});
                Bytes rewritten;
                transcodeToProgressive(baseline, rewritten, nullptr, &kept);
                EXPECT_EQ(rewritten, encodeJpeg(c.picture, {c.quality, JpegEncoding{true, false, s}}));
                EXPECT_EQ(decodeJpeg(baseline), decodeJpeg(rewritten));
            }
}

} // namespace
} // namespace vistrel

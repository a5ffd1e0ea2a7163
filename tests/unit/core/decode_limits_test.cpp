// The decoders' limits across formats: claims a file cannot fill, more scans than any encoder
// writes, and decodes beyond the memory budget are refused before the picture (or the JPEG
// library's coefficient buffer) is allocated, while real files, even of one colour, still load.
#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/decode_limit.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"

#include "child_process.h"
#include "decode_bombs.h"
#include "support/picture_makers.h"

#include <cstdio>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::makeJpegBomb;

// A picture of one colour encoded by libjpeg with the coding options given: the files that
// reach the most pixels per byte a real encoder writes. With `textured`, the picture is a
// busy pattern instead, coded about as densely as a photograph.
Bytes uniformJpeg(int width, int height, int components, bool optimize, bool progressive, bool arithmetic,
                  bool textured = false) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = optimize;
    cinfo.arith_code = arithmetic;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(components), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        if (textured)
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = JSAMPLE((i * 37 + cinfo.next_scanline * 11) ^ (i * cinfo.next_scanline >> 4));
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row.data())};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// RLE8 rows of one colour: runs of 255 pixels and an end of line per row, then end of picture.
Bytes uniformRle8Bmp(int width, int height) {
    Bytes rle;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255)
            rle.insert(rle.end(), {std::uint8_t(std::min(left, 255)), 1});
        rle.insert(rle.end(), {0, 0});
    }
    rle.insert(rle.end(), {0, 1});
    Bytes bmp = test::makeRle8BmpBomb(width, height);
    bmp.resize(bmp.size() - 2); // drop the bomb's lone end-of-picture escape
    bmp.insert(bmp.end(), rle.begin(), rle.end());
    return bmp;
}

std::string messageOf(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(DecodeLimits, TinyFilesClaimingHugePicturesAreRefusedBeforeAllocating) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* messageStart;
    } cases[] = {
        {"progressive grey JPEG, 16384 x 16384, one DC scan", makeJpegBomb(16384, 16384, 1, 1),
         "Picture too large: 16384 x 16384"},
        {"progressive colour JPEG, 16384 x 16384, 10 scans", makeJpegBomb(16384, 16384, 3, 10),
         "Picture too large: 16384 x 16384"},
        {"progressive CMYK JPEG, 16384 x 16384, 40 scans", makeJpegBomb(16384, 16384, 4, 40),
         "Picture too large: 16384 x 16384"},
        {"baseline JPEG, 16384 x 16384, no data", makeJpegBomb(16384, 16384, 3, 1, false),
         "Picture too large: 16384 x 16384"},
        {"JPEG with 5000 scans", makeJpegBomb(4096, 4096, 1, 5000), "JPEG file has more than 100 scans"},
        {"JPEG with 450 scans of 16384 x 16384", makeJpegBomb(16384, 16384, 3, 450),
         "JPEG file has more than 100 scans"},
        {"RLE8 BMP, 16384 x 16384, end of picture at once", test::makeRle8BmpBomb(16384, 16384),
         "Picture too large: 16384 x 16384"},
        {"PNG, 16384 x 16384, 1 KB of zeros", test::makePngWithTinyData(16384, 16384),
         "Picture too large: 16384 x 16384"},
        {"PNG header of 100000 x 100000", test::makePngWithTinyData(100000, 100000),
         "Picture too large: 100000 x 100000"},
        // Padding counts for nothing: only entropy-coded bytes describe pixels.
        {"progressive grey JPEG, 16384 x 16384, behind 140 KB of comments",
         test::withJpegPadding(makeJpegBomb(16384, 16384, 1, 1), 140000), "Picture too large: 16384 x 16384"},
        {"progressive CMYK JPEG, 16384 x 16384, behind 140 KB of comments",
         test::withJpegPadding(makeJpegBomb(16384, 16384, 4, 40), 140000), "Picture too large: 16384 x 16384"},
        {"arithmetic-coded grey JPEG, 16384 x 16384", makeJpegBomb(16384, 16384, 1, 1, false, true),
         "Picture too large: 16384 x 16384"},
        {"arithmetic-coded progressive colour JPEG, 16384 x 16384", makeJpegBomb(16384, 16384, 3, 10, true, true),
         "Picture too large: 16384 x 16384"},
        {"arithmetic-coded grey JPEG, 16384 x 16384, 2.6 KB of data", makeJpegBomb(16384, 16384, 1, 1, false, true, 2600),
         "Picture too large: 16384 x 16384"},
        {"PNG tEXt chunk claiming 2 GiB", test::makePngWithHugeChunkClaim("tEXt"), "PNG error: chunk tEXt"},
        {"PNG zTXt chunk claiming 2 GiB", test::makePngWithHugeChunkClaim("zTXt"), "PNG error: chunk zTXt"},
        {"PNG iTXt chunk claiming 2 GiB", test::makePngWithHugeChunkClaim("iTXt"), "PNG error: chunk iTXt"},
        {"PNG sPLT chunk claiming 2 GiB", test::makePngWithHugeChunkClaim("sPLT"), "PNG error: chunk sPLT"},
        {"PNG unknown chunk claiming 2 GiB", test::makePngWithHugeChunkClaim("xYZw"), "PNG error: chunk xYZw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the address space capped 32 MB above what the process holds, believing any of
        // these claims fails on the allocation; refusing them works.
        const test::ChildOutcome outcome = test::runInChild([&c](std::string& report) {
            if (!test::capAddressSpace(std::int64_t(32) << 20)) {
                report = "cannot cap the address space here";
                return test::kChildSkipped;
            }
            report = messageOf([&c] { decodePicture(c.bytes); });
            return 0;
        });
        if (outcome.exitCode == test::kChildSkipped)
            GTEST_SKIP() << outcome.report;
        EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
        EXPECT_EQ(outcome.report.rfind(c.messageStart, 0), 0u) << outcome.report;
    }
}

TEST(DecodeLimits, CompressedTextIsNeverInflated) {
    // A thousand chunks of 8 MB of text each, 8 MB in all: inflating them costs half a minute
    // of processor time and 8 MB of memory at a time. Skipped, they cost a read of the file.
    const Bytes png = test::makePngWithCompressedText(1000, std::size_t(8) << 20);
    const test::ChildOutcome outcome = test::runInChild([&png](std::string& report) {
        if (!test::capAddressSpace(std::int64_t(4) << 20) || !test::capCpuSeconds(10)) {
            report = "cannot cap the address space or processor time here";
            return test::kChildSkipped;
        }
        const Picture picture = decodePng(png);
        report = std::to_string(picture.width()) + " x " + std::to_string(picture.height());
        return 0;
    });
    if (outcome.exitCode == test::kChildSkipped)
        GTEST_SKIP() << outcome.report;
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
    EXPECT_EQ(outcome.report, "1 x 1");
}

TEST(DecodeLimits, RealFilesOfOneColourStillLoad) {
    // 2048 x 2048 is four times the size any file may claim regardless of its data, so each
    // file's pixels per byte are checked; these are the highest a real encoder reaches.
    const int side = 2048;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"JPEG, grey, optimized tables", uniformJpeg(side, side, 1, true, false, false)},
        {"JPEG, grey, progressive", uniformJpeg(side, side, 1, false, true, false)},
        {"JPEG, colour, progressive", uniformJpeg(side, side, 3, false, true, false)},
        {"PNG, RGB, level 9", encodePng(test::makeSolidPicture(side, side, 40, 80, 120))},
        {"BMP, RLE8", uniformRle8Bmp(side, side)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_THROW(picture = decodePicture(c.bytes));
        EXPECT_EQ(picture.width(), side);
        EXPECT_EQ(picture.height(), side);
    }
}

TEST(DecodeLimits, ArithmeticCodedFilesLoadWithinTheirLowerLimit) {
    // Pictures of one colour load up to the size any file may claim; a busier picture loads at
    // any size, since it takes a few pixels a byte.
    const struct {
        const char* name;
        Bytes bytes;
        int side;
    } loads[] = {
        {"grey, one colour", uniformJpeg(1024, 1024, 1, false, false, true), 1024},
        {"colour, one colour, progressive", uniformJpeg(1024, 1024, 3, false, true, true), 1024},
        {"grey, busy", uniformJpeg(2048, 2048, 1, false, false, true, true), 2048},
        {"colour, busy, progressive", uniformJpeg(2048, 2048, 3, false, true, true, true), 2048},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_THROW(picture = decodePicture(c.bytes));
        EXPECT_EQ(picture.width(), c.side);
    }
    // One colour at 2048 x 2048 is 4 megapixels from a few dozen bytes: more than arithmetic
    // coding is trusted with, while the same file Huffman-coded is of a kind real encoders write.
    EXPECT_EQ(messageOf([] { decodePicture(uniformJpeg(2048, 2048, 1, false, false, true)); })
                  .rfind("Picture too large: 2048 x 2048", 0),
              0u);
}

TEST(DecodeLimits, ScanCountsOfRealEncodersAreAccepted) {
    // The library's own progressive script: 10 scans for colour, 18 for CMYK.
    EXPECT_NO_THROW(decodeJpeg(uniformJpeg(64, 64, 3, false, true, false)));
    EXPECT_NO_THROW(decodeJpeg(makeJpegBomb(64, 64, 4, 100)));
    EXPECT_THROW(decodeJpeg(makeJpegBomb(64, 64, 4, 101)), Error);
}

TEST(DecodeLimits, DecodesBeyondTheMemoryBudgetAreRefused) {
    const Picture photo = test::makeGradientPicture(1024, 1024);
    const Bytes progressive = encodeJpeg(photo, {80, true});
    const Bytes baseline = encodeJpeg(photo, {80, false});
    const Bytes png = encodePng(photo);
    const Bytes bmp = encodeBmp(photo);
    constexpr std::int64_t MiB = std::int64_t(1) << 20;
    const struct {
        const char* name;
        std::function<void(const DecodeLimits&)> decode;
        std::int64_t refusedAt; // a budget too small
        std::int64_t loadsAt;   // a budget large enough
    } cases[] = {
        // 3 MiB of pixels and 3 MiB of coefficients (4:2:0) for the progressive file; the
        // baseline file needs no coefficient buffer.
        {"progressive JPEG", [&](const DecodeLimits& l) { decodeJpeg(progressive, l); }, 5 * MiB, 7 * MiB},
        {"baseline JPEG", [&](const DecodeLimits& l) { decodeJpeg(baseline, l); }, 3 * MiB, 4 * MiB},
        {"PNG", [&](const DecodeLimits& l) { decodePng(png, l); }, 3 * MiB, 4 * MiB},
        {"BMP", [&](const DecodeLimits& l) { decodeBmp(bmp, l); }, 3 * MiB - 1, 3 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeLimits limits;
        limits.memoryBudget = c.refusedAt;
        const std::string message = messageOf([&] { c.decode(limits); });
        EXPECT_EQ(message.rfind("Picture too large: 1024 x 1024 pixels (decoding needs", 0), 0u) << message;
        limits.memoryBudget = c.loadsAt;
        EXPECT_EQ(messageOf([&] { c.decode(limits); }), "no error");
    }
}

} // namespace
} // namespace vistrel

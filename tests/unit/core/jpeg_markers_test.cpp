// The bounded walk over a JPEG file's header segments: what it keeps, what it leaves out, and
// that floods of small segments cost linear time.
#include "core/jpeg_codec.h"
#include "core/jpeg_markers.h"
#include "core/photo_load.h"

#include "bench_measure.h"
#include "decode_bombs.h"
#include "picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vistrel {
namespace {

// The plain file the tests below put segments into. Its 16 x 8 pixels are the size they expect to
// read back.
Bytes smallJpeg() {
    return encodeJpeg(test::makeGradientPicture(16, 8), {80, false});
}

// Steps by 7 and wraps at 256: from 1 the bytes run 1, 8, 15 and so on to 253, then 4. The pattern
// repeats only after 256 bytes, so most shifts or swaps of chunks change the content.
Bytes filled(std::size_t size, std::uint8_t first) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t(first + i * 7);
    return out;
}

// Writes metadata of every sort through the encoder and expects the header walk to return it
// unchanged and in the same order, with nothing left out.
TEST(JpegHeader, GivesBackTheMetadataAnEncodeWrote) {
    PhotoMetadata metadata;
    metadata.exif = filled(300, 1);
    metadata.app1 = {Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's'}, filled(1000, 3)};
    // A segment holds at most 65533 bytes after its length field, and the profile's label and
    // numbering take 14 of them. That leaves 65519 for each chunk, so 150000 bytes need three.
    metadata.icc = filled(150000, 5); // three chunks
    // The second comment is empty and still has to be counted and returned.
    metadata.comments = {Bytes{'a', 'b'}, Bytes{}};
    const Bytes jpeg = encodeJpeg(test::makeGradientPicture(40, 24), {80, true, &metadata});
    const JpegHeader header = readJpegHeader(jpeg);
    ASSERT_TRUE(header.size.has_value());
    EXPECT_EQ(*header.size, std::pair(40, 24));
    EXPECT_EQ(header.metadata.exif, metadata.exif);
    EXPECT_EQ(header.metadata.app1, metadata.app1);
    EXPECT_EQ(header.metadata.icc, metadata.icc);
    EXPECT_EQ(header.metadata.comments, metadata.comments);
    EXPECT_EQ(header.segmentsLeftOut, 0u);
}

// Chunks carry their own number and the total, so their order in the file does not matter. A gap,
// a repeat or numbers that contradict each other give no profile at all, because half a profile
// would describe wrong colours.
TEST(JpegHeader, JoinsAProfileOnlyWhenEveryChunkIsThereOnce) {
    const Bytes a = {1, 2, 3}, b = {4, 5}, c = {6};
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        Bytes profile;
    };
    const Case cases[] = {
        {"in order", {test::iccChunkPayload(1, 3, a), test::iccChunkPayload(2, 3, b), test::iccChunkPayload(3, 3, c)},
         {1, 2, 3, 4, 5, 6}},
        {"out of order", {test::iccChunkPayload(3, 3, c), test::iccChunkPayload(1, 3, a), test::iccChunkPayload(2, 3, b)},
         {1, 2, 3, 4, 5, 6}},
        {"one missing", {test::iccChunkPayload(1, 3, a), test::iccChunkPayload(3, 3, c)}, {}},
        {"one twice", {test::iccChunkPayload(1, 2, a), test::iccChunkPayload(1, 2, b), test::iccChunkPayload(2, 2, c)},
         {}},
        {"counts disagree", {test::iccChunkPayload(1, 2, a), test::iccChunkPayload(2, 3, b)}, {}},
        {"sequence number 0", {test::iccChunkPayload(0, 1, a)}, {}},
        {"sequence beyond the count", {test::iccChunkPayload(2, 1, a)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes jpeg = smallJpeg();
        // Each call puts its segment right after the start marker, ahead of those added before.
        // Going backwards through the list therefore leaves the chunks in the file in the order
        // the case gives them.
        for (auto chunk = c.chunks.rbegin(); chunk != c.chunks.rend(); ++chunk)
            jpeg = test::withJpegSegmentFlood(jpeg, 0xE2, *chunk, 1);
        EXPECT_EQ(readJpegHeader(jpeg).metadata.icc, c.profile);
        // The picture loads whatever the chunks say.
        EXPECT_EQ(loadPhoto(jpeg).picture.width(), 16);
    }
}

// Two limits apply, on the number of segments and on their bytes. What goes over either is counted
// instead of kept, and loading turns that count into a notice.
TEST(JpegHeader, KeepsAtMostTheLimitsAndCountsTheRest) {
    const Bytes jpeg = test::withJpegSegmentFlood(smallJpeg(), 0xFE, Bytes(100, 'c'), 2000);
    const JpegHeader standard = readJpegHeader(jpeg);
    EXPECT_EQ(standard.metadata.comments.size(), 1024u);
    EXPECT_EQ(standard.segmentsLeftOut, 2000u - 1024u);

    // The segment limit is out of the way here, so the bytes decide: ten comments of 100 bytes
    // make 1000, and an eleventh would pass 1050. The other 1990 are counted as left out.
    const JpegHeader byBytes = readJpegHeader(jpeg, {.maxSegments = 5000, .maxBytes = 1050});
    EXPECT_EQ(byBytes.metadata.comments.size(), 10u);
    EXPECT_EQ(byBytes.segmentsLeftOut, 1990u);
    // The frame header comes after all the comments, so the walk has to go on past a limit to find
    // the size.
    EXPECT_EQ(*byBytes.size, std::pair(16, 8));

    // The load tells the user that not all of it goes into outputs.
    const LoadedPhoto loaded = loadPhoto(jpeg);
    EXPECT_TRUE(loaded.notices.contains(QString::fromLatin1(metadata_texts::kSegmentsLeftOut)));
    EXPECT_FALSE(loadPhoto(smallJpeg()).notices.contains(QString::fromLatin1(metadata_texts::kSegmentsLeftOut)));
}

// The walk has to stop at the first thing it cannot follow and keep what it had by then, without
// throwing and without reading past the end.
TEST(JpegHeader, CutOrDamagedHeadersGiveWhatCameBefore) {
    const Bytes jpeg = test::withJpegSegmentFlood(smallJpeg(), 0xFE, Bytes{'k'}, 1);
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t comments;
        bool size;
    };
    Bytes lengthPastEnd(jpeg.begin(), jpeg.begin() + 7); // SOI, COM 'k', then a cut header
    // Claims 0x4000 = 16384 bytes where a single one follows.
    lengthPastEnd.insert(lengthPastEnd.end(), {0xFF, 0xFE, 0x40, 0x00, 'x'});
    // A segment's length includes its own two bytes, so 1 is impossible. The well-formed comment
    // 'y' behind it must not be found: the case expects one comment, which shows that the walk
    // ends at the bad length.
    Bytes lengthBelowTwo(jpeg.begin(), jpeg.begin() + 7);
    lengthBelowTwo.insert(lengthBelowTwo.end(), {0xFF, 0xFE, 0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 'y'});
    const Case cases[] = {
        {"whole", jpeg, 1, true},
        {"no start marker", Bytes(jpeg.begin() + 2, jpeg.end()), 0, false},
        {"cut in the frame header", Bytes(jpeg.begin(), jpeg.begin() + 9), 1, false},
        {"length past the end", lengthPastEnd, 1, false},
        {"length below two", lengthBelowTwo, 1, false},
        {"empty", Bytes{}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegHeader header = readJpegHeader(c.bytes);
        EXPECT_EQ(header.metadata.comments.size(), c.comments);
        EXPECT_EQ(header.size.has_value(), c.size);
    }
}

// The library's own marker saving walks its list for every segment it appends: 130,000 empty
// comments or 55,000 profile chunks took it tens of seconds.
TEST(JpegHeader, FloodsOfSmallSegmentsLoadInLinearTime) {
    const Bytes base = encodeJpeg(test::makeGradientPicture(64, 48), {80, true});
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"130,000 empty comments", test::withJpegSegmentFlood(base, 0xFE, {}, 130000)},
        {"55,000 profile chunks", test::withJpegSegmentFlood(base, 0xE2, test::iccChunkPayload(1, 1, {1, 2}), 55000)},
        {"100,000 XMP-like APP1 segments",
         test::withJpegSegmentFlood(base, 0xE1, Bytes{'h', 't', 't', 'p'}, 100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Processor time, so other programs running on the machine do not count against the limit.
        const double before = test::processCpuSeconds();
        const LoadedPhoto loaded = loadPhoto(c.bytes);
        EXPECT_LT(test::processCpuSeconds() - before, 1.0);
        EXPECT_EQ(loaded.picture.width(), 64);
        // A profile counts once however many chunks it came from. Empty comments add nothing to a
        // byte limit, so the limit on their number is what has to hold them back.
        const std::size_t kept =
            loaded.metadata.comments.size() + loaded.metadata.app1.size() + (loaded.metadata.icc.empty() ? 0 : 1);
        EXPECT_LE(kept, 1024u);
    }
}

} // namespace
} // namespace vistrel

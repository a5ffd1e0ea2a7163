#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_strips.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <string>

namespace vistrel {
namespace {

using test::makePhotoLikePicture;

JpegStripOptions on(int threads, int mcuRowsPerStrip) {
    JpegStripOptions options;
    options.threads = threads;
    options.mcuRowsPerStrip = mcuRowsPerStrip;
    return options;
}

std::string describe(int width, int height, const JpegEncoding& e, int rowsPerStrip) {
    return std::to_string(width) + "x" + std::to_string(height) + " " + subsamplingName(e.subsampling) +
           (e.progressive ? " progressive" : " baseline") + (e.optimize ? " optimized" : "") + " strips of " +
           std::to_string(rowsPerStrip) + " MCU rows";
}

// The strip encode writes the one-thread encoder's bytes and decodes the one-thread decoder's
// pixels, whatever the sampling, the file kind and the tables, on sizes that end in partial
// blocks and partial MCUs, with strips of one MCU row (every strip edge is a neighbour of
// another) and with the strips it chooses itself.
TEST(JpegStrips, SameBytesAndPixelsAsTheWholeCodec) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1, 1}, {17, 9}, {67, 45}, {130, 97}, {8, 64}};
    for (const Size size : sizes) {
        const Picture picture = makePhotoLikePicture(size.width, size.height, 7);
        for (const ChromaSubsampling subsampling : kChromaSubsamplings)
            for (const bool progressive : {false, true})
                for (const bool optimize : {false, true})
                    for (const int rowsPerStrip : {1, 0}) {
                        const JpegEncoding encoding{progressive, optimize, subsampling};
                        SCOPED_TRACE(describe(size.width, size.height, encoding, rowsPerStrip));
                        const JpegEncodeSettings settings{62, encoding};
                        Bytes out;
                        Picture decoded;
                        // Every row of the view is reported final exactly once.
                        std::mutex lock;
                        std::vector<int> reported(std::size_t(size.height), 0);
                        JpegStripOptions options = on(3, rowsPerStrip);
                        options.rowsDecoded = [&](int first, int end) {
                            const std::lock_guard<std::mutex> hold(lock);
                            for (int y = first; y < end; ++y)
                                ++reported[std::size_t(y)];
                        };
                        encodeJpegInStrips(picture, settings, out, &decoded, nullptr, options);
                        const Bytes whole = encodeJpeg(picture, settings);
                        ASSERT_EQ(out, whole);
                        EXPECT_TRUE(decoded == decodeJpeg(whole));
                        EXPECT_EQ(std::count(reported.begin(), reported.end(), 1), size.height);
                    }
    }
}

// Qualities at both ends change the quantizers (1 clips them at 255, 100 makes them all 1),
// and a larger photo gives every thread several strips.
TEST(JpegStrips, SameBytesAtExtremeQualitiesOnALargerPicture) {
    const Picture picture = makePhotoLikePicture(611, 389, 3);
    for (const int quality : {0, 1, 100})
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE("quality " + std::to_string(quality) + (progressive ? " progressive" : " baseline"));
            const JpegEncodeSettings settings{quality, progressive};
            Bytes out;
            Picture decoded;
            encodeJpegInStrips(picture, settings, out, &decoded, nullptr, on(4, 0));
            const Bytes whole = encodeJpeg(picture, settings);
            ASSERT_EQ(out, whole);
            EXPECT_TRUE(decoded == decodeJpeg(whole));
        }
}

// Metadata goes where the encoder writes it: EXIF, another APP1 payload, a profile longer than
// one APP2 chunk and a comment.
TEST(JpegStrips, MetadataLandsWhereTheEncoderWritesIt) {
    PhotoMetadata metadata;
    metadata.exif = Bytes(300, 0x2A);
    metadata.app1.push_back(Bytes{'h', 't', 't', 'p', ':', '/', '/', 0});
    metadata.icc = Bytes(70000, 0x11);
    metadata.comments.push_back(Bytes{'h', 'i'});
    const Picture picture = makePhotoLikePicture(93, 70, 5);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const JpegEncodeSettings settings{80, progressive, &metadata};
        Bytes out;
        encodeJpegInStrips(picture, settings, out, nullptr, nullptr, on(2, 1));
        EXPECT_EQ(out, encodeJpeg(picture, settings));
    }
}

// A kept output vector and a kept picture of another size are rewritten whole, and a set cancel
// flag stops the encode before anything is written.
TEST(JpegStrips, ReusedBuffersAndCancel) {
    const Picture large = makePhotoLikePicture(200, 150, 1);
    const Picture small = makePhotoLikePicture(40, 30, 2);
    Bytes out;
    Picture decoded;
    for (const bool progressive : {false, true}) {
        encodeJpegInStrips(large, {70, progressive}, out, &decoded, nullptr, on(2, 1));
        encodeJpegInStrips(small, {70, progressive}, out, &decoded, nullptr, on(2, 1));
        EXPECT_EQ(out, encodeJpeg(small, {70, progressive}));
        EXPECT_TRUE(decoded == decodeJpeg(out));
    }
    std::atomic<bool> cancel{true};
    EXPECT_THROW(encodeJpegInStrips(large, {70, true}, out, &decoded, &cancel, on(2, 1)), Cancelled);
}

// The entropy coding and the view's strips run beside the transform and wait for its rows: a
// cancel at any moment ends the encode with Cancelled (nobody is left waiting for a strip that
// will not come), or comes too late and the bytes are whole.
TEST(JpegStrips, CancelWhileRunningStopsEveryPiece) {
    const Picture picture = makePhotoLikePicture(1200, 900, 6);
    for (const bool progressive : {false, true})
        for (const int delayUs : {50, 500, 3000}) {
            SCOPED_TRACE(std::to_string(delayUs) + (progressive ? " us progressive" : " us baseline"));
            std::atomic<bool> cancel{false};
            std::thread canceller([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                cancel.store(true);
            });
            Bytes out;
            Picture decoded;
            bool cancelled = false;
            try {
                encodeJpegInStrips(picture, {70, progressive}, out, &decoded, &cancel, on(4, 1));
            } catch (const Cancelled&) {
                cancelled = true;
            }
            canceller.join();
            if (!cancelled)
                EXPECT_EQ(out, encodeJpeg(picture, {70, progressive}));
        }
}

// Sizes the library refuses give its own message, as the whole encoder does.
TEST(JpegStrips, RefusedSizesFailAsTheWholeEncoderFails) {
    const Picture wide(65501, 1);
    std::string whole, strips;
    try {
        encodeJpeg(wide, {70, true});
    } catch (const Error& e) {
        whole = e.what();
    }
    try {
        Bytes out;
        encodeJpegInStrips(wide, {70, true}, out, nullptr, nullptr, on(2, 0));
    } catch (const Error& e) {
        strips = e.what();
    }
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(strips, whole);
}

} // namespace
} // namespace vistrel

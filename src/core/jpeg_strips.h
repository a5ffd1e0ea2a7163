#pragma once
// JPEG encode and decode of one picture on several processors, with the bytes and pixels of the
// one-thread codec (jpeg_codec.h).
//
// The picture is cut into strips of whole MCU rows. Each strip goes through the library's colour
// conversion, downsampling, forward DCT and quantization on a thread of its own, straight into
// one array of the whole picture's coefficients; none of these steps looks across an MCU row, so
// the coefficients are the ones a whole-picture encode computes. The file is written from those
// coefficients: a baseline file in one entropy pass, a progressive one scan by scan in parallel
// (each scan depends only on the coefficients and its own Huffman tables), the scans joined in
// their order. The picture for the view is decoded from the same coefficients in strips, each
// with one MCU row of its neighbours above and below, so the upsampling of the chroma planes
// sees what a whole-picture decode sees. The writers and the view's strips start while the
// transform still runs, each waiting only for the rows it reads.
#include "core/bytes.h"
#include "core/jpeg_codec.h"
#include "core/picture.h"

#include <atomic>
#include <functional>

namespace vistrel {

struct JpegStripOptions {
    int threads = 0;         // 0: the processors this process may use (usableProcessors)
    int mcuRowsPerStrip = 0; // 0: chosen from the picture and the thread count
    // Called, from the thread that decoded them, with rows [first, end) of the decoded picture
    // once they are final; each row once, strips in any order.
    std::function<void(int first, int end)> rowsDecoded;
};

// Encodes exactly as encodeJpeg(picture, settings) does, byte for byte. When `decoded` is
// given, it also receives the file decoded as decodeJpeg decodes it, pixel for pixel. Throws
// Error as encodeJpeg does, Cancelled once cancel is set.
void encodeJpegInStrips(const Picture& picture, JpegEncodeSettings settings, Bytes& out,
                        Picture* decoded = nullptr, const std::atomic<bool>* cancel = nullptr,
                        JpegStripOptions options = {});

// Whether the strip encode is worth its set-up for this picture on `threads` threads (0: the
// usable processors): not on one thread, nor for a picture so small that a whole encode takes
// less than starting the helpers.
bool stripEncodePays(const Picture& picture, int threads = 0);

} // namespace vistrel

#pragma once
// JPEG decoding and encoding through the IJG libjpeg API (libjpeg-turbo). Every call has its
// own library state, so calls may run on any number of threads at once.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

struct JpegEncodeSettings {
    int quality;      // 0..100; below 1 encodes as 1
    bool progressive; // the library's standard progressive scan script; otherwise baseline
};

// Decodes a JPEG file at full size with fancy upsampling, block smoothing and the
// floating-point inverse DCT. Grey files give the grey value in all three channels; CMYK and
// YCCK files are converted to RGB. Library warnings are ignored, so a file cut off in the
// middle loads (the library fills the rest). Library errors throw
// Error("JPEG error #<message code>"); a size beyond maxPixels (or the picture limits) throws
// before anything is allocated.
Picture decodeJpeg(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);

// Encodes the picture as a complete JFIF file in memory: library defaults (YCbCr 4:2:0, JFIF
// 1.01 header, standard Huffman tables), floating-point forward DCT, the quality with
// baseline-compatible quantizers, and the standard progressive script when asked. Nothing
// else is written. Throws Error with the library's message when the library refuses (for
// example a picture wider than the library allows).
Bytes encodeJpeg(const Picture& picture, JpegEncodeSettings settings);

} // namespace vistrel

#pragma once
// JPEG XL decoding and encoding, and the lossless repacking of JPEG files, through libjxl,
// opened on the first call (jxl_library.h). Every call has its own library state, so calls may
// run on any number of threads at once.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

#include <atomic>

namespace vistrel {

// Decodes the first frame of a JPEG XL file (lossy, lossless or a repacked JPEG) into 8-bit
// blue, green, red, turned upright by the codestream's orientation; transparent pixels are
// flattened against white. Before any picture data is decoded the size is refused with
// "Picture too large: ..." when it exceeds limits.maxPixels, cannot come from a file this small,
// or needs more memory than limits.memoryBudget. Other failures throw Error("JPEG XL error:
// ..."); a set cancel flag throws Cancelled between the decoder's steps. With `metadata` given
// it receives the ICC profile of the decoded pixels and the EXIF block (its TIFF structure).
Picture decodeJxl(ByteView bytes, const DecodeLimits& limits = {}, PhotoMetadata* metadata = nullptr,
                  const std::atomic<bool>* cancel = nullptr);

struct JxlEncodeSettings {
    int quality = 90; // 0..100, clamped; mapped to the encoder's distance (see jxlDistance)
    int effort = 7;   // 1 (fastest) .. 9 (slowest, smallest files), clamped
    bool lossless = false; // every pixel kept exactly; quality plays no part
    // The ICC profile and the EXIF block go into the file; the other parts are not written.
    const PhotoMetadata* metadata = nullptr;
    int threads = 0; // 0: one per usable processor
};

// The encoder's distance (0.1 visually lossless .. 25 worst) a quality stands for: for
// qualities from 30 up 0.1 + (100 - q) x 0.09, below that 6.4 + 2.5^((30 - q) / 5) / 6.25,
// at most 25.
float jxlDistance(int quality);

// Encodes the picture as an 8-bit JPEG XL file into `out` (overwritten). A set cancel flag
// throws Cancelled before or after the encoder runs. Throws Error("JPEG XL error: ...") when
// the library refuses.
void encodeJxl(const Picture& picture, const JxlEncodeSettings& settings, Bytes& out,
               const std::atomic<bool>* cancel = nullptr);
Bytes encodeJxl(const Picture& picture, const JxlEncodeSettings& settings);

// A JPEG file stored as JPEG XL without loss: its coefficients recoded and the data that
// rebuilds the very same JPEG bytes kept beside them (its markers and metadata included).
// Throws Error("JPEG XL error: ...") for a JPEG the library cannot take (an arithmetic-coded or
// damaged one, say).
Bytes repackJpegAsJxl(ByteView jpeg, int effort = 7, const std::atomic<bool>* cancel = nullptr);

// True when the JPEG XL file holds a repacked JPEG's reconstruction data.
bool jxlHoldsJpeg(ByteView jxl);

// The JPEG file a repacked JPEG XL file was made from, byte for byte. Throws
// Error(codec_texts::kJxlNoJpegInside) for a file without reconstruction data, and
// Error("JPEG XL error: ...") for a damaged one.
Bytes unpackJpegFromJxl(ByteView jxl, const DecodeLimits& limits = {});

} // namespace vistrel

#pragma once
// AVIF decoding and encoding through libavif and the AV1 codecs Debian builds it with, opened on
// the first call (avif_library.h). Every call has its own library state, so calls may run on any
// number of threads at once. When libavif cannot be opened, every call throws Error naming the
// library (codec_texts.h) and nothing else is affected.
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

#include <atomic>

namespace vistrel {

// Decodes the primary picture of an AVIF file (the first frame of a sequence) into 8-bit blue,
// green, red, whatever its depth and chroma layout. Transparent and half-transparent pixels are
// flattened against white, as PNG's are. The container's clean aperture is applied (the picture
// is cropped to it, as every viewer shows it); otherwise the pixels are returned as stored: the container's
// rotation and mirroring are given as the matching EXIF Orientation value (1 to 8) in
// `orientation` when it is given, for the caller to apply.
//
// Before the picture data is decoded the container's size is refused with "Picture too large:
// ..." when it exceeds limits.maxPixels (or the picture limits) or when the decode needs more
// memory than limits.memoryBudget; the AV1 decoder is held to that size too. Other failures
// throw Error("AVIF error: <reason>"). With `metadata` given, it receives the file's ICC profile
// and EXIF block (its TIFF structure) when the file carries them; it is left as it is otherwise.
Picture decodeAvif(ByteView bytes, const DecodeLimits& limits = {}, PhotoMetadata* metadata = nullptr,
                   int* orientation = nullptr);

struct AvifEncodeSettings {
    int quality = 60; // 0..100, clamped; mapped to the AV1 quantizer (see avifQuantizer)
    int speed = 6;    // 0 (slowest, smallest files) .. 10 (fastest), clamped
    // The ICC profile and the EXIF block go into the file; the other parts are not written.
    const PhotoMetadata* metadata = nullptr;
    int threads = 0; // the AV1 encoder's threads; 0: one per usable processor
};

// The AV1 quantizer (0 best .. 63 worst) a quality stands for: the quality scale turned round
// and stretched over the quantizer's range, rounded.
int avifQuantizer(int quality);

// Encodes the picture as an 8-bit 4:2:0 AVIF still picture (BT.601 full range) into `out`
// (overwritten). The AV1 encoder runs on settings.threads threads and cannot be interrupted: the
// cancel flag is read before and after it, and a set flag throws Cancelled (jpeg_codec.h).
// Throws Error("AVIF error: ...") when the library refuses.
void encodeAvif(const Picture& picture, const AvifEncodeSettings& settings, Bytes& out,
                const std::atomic<bool>* cancel = nullptr);
Bytes encodeAvif(const Picture& picture, const AvifEncodeSettings& settings);

// The EXIF Orientation (1 to 8) that shows a picture as an AVIF file's rotation (angle x 90
// degrees anticlockwise, 0 to 3) followed by its mirroring (none: -1, 0: top and bottom exchanged,
// 1: left and right exchanged) does.
int orientationOfTransform(int rotation, int mirror);

} // namespace vistrel

#pragma once
// The JPEG output of one region of a picture, exactly as the whole picture's output shows it
// there, for a fraction of the work: the view follows a quality change by encoding and decoding
// only what it shows.
//
// A baseline or progressive file's pixels depend on its 8 x 8 blocks (each quantized on its
// own) and, through the decoder's chroma upsampling, on the chroma samples next to them. So the
// region is widened to whole MCUs (the grid of the whole picture) plus one MCU on every side
// where the picture goes on, encoded as a picture of its own, decoded, and cut back: every
// pixel of the asked region then equals the same pixel of the whole output.
#include "core/jpeg_codec.h"
#include "core/picture.h"

#include <atomic>

namespace vistrel {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// Width and height of one MCU in picture pixels: 16 x 16 for 4:2:0, 16 x 8 for 4:2:2,
// 8 x 8 for 4:4:4.
int mcuWidth(ChromaSubsampling subsampling);
int mcuHeight(ChromaSubsampling subsampling);

// `rect` cut to the picture of width x height (empty when nothing of it lies inside).
PixelRect clipToPicture(PixelRect rect, int width, int height);

// The part of the picture that is encoded for `visible` (already clipped): widened to whole
// MCUs, then by one MCU on every side, within the picture.
PixelRect jpegRegionToEncode(PixelRect visible, int width, int height, ChromaSubsampling subsampling);

struct JpegRegion {
    PixelRect rect; // the visible region, clipped to the picture
    Picture pixels; // its pixels as the decoded output of the whole picture has them
};

// The output pixels of `visible` for the picture encoded at quality (0 encodes as 1) with the
// encoding's chroma subsampling; progressive and baseline files decode to the same pixels, so
// the region is encoded baseline. An empty region gives an empty picture. Throws Error when the
// library refuses, Cancelled when cancel becomes true.
JpegRegion encodeJpegRegion(const Picture& picture, PixelRect visible, int quality,
                            const JpegEncoding& encoding, const std::atomic<bool>* cancel = nullptr);

} // namespace vistrel

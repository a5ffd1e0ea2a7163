#pragma once
// Bringing a picture to a new width and height: the fixed-point bilinear resample used by the
// editor, the batch and Fake HDR, its block-average fallback, and the aspect rules that turn one
// entered side into the other.
#include "core/picture.h"

namespace vistrel {

// Resizes the picture to exactly width x height by the bilinear resample; when that fails for
// any reason (memory, size limits), the block-average resample is used instead. Errors of the
// fallback reach the caller as vistrel::Error. A target side below 1 or an empty source picture
// throws Error and leaves the picture as it was.
void resizeTo(Picture& picture, int width, int height);

// The bilinear resample in 15-bit fixed point: target pixel (tx, ty) samples the source at
// (tx * xstep, ty * ystep) / 32768 with xstep = (Ws - 1) * 32768 / width, so the first row and
// column are sampled exactly and the last ones fall short of the source border. Results are
// truncated. Throws Error for a target side below 1 or an empty source.
Picture resampleBilinear(const Picture& source, int width, int height);

// The fallback: every target pixel is the rounded average of a source block that starts at
// (nearest(tx * Ws / width), nearest(ty * Hs / height)) and reaches the next target pixel's start
// (at least one pixel, clipped to the source). Throws Error for a target side below 1 or an
// empty source.
Picture resampleBlockAverage(const Picture& source, int width, int height);

// Aspect rules for a picture of W x H, integer arithmetic with the fraction dropped:
// heightForWidth gives width * H div W, widthForHeight gives height * W div H. The product is
// formed in 64 bits; a result beyond the int range is limited to it, and a picture side of 0
// gives 0.
int heightForWidth(int width, int pictureWidth, int pictureHeight);
int widthForHeight(int height, int pictureWidth, int pictureHeight);

namespace detail {
using Resampler = Picture (*)(const Picture& source, int width, int height);
// resizeTo with the two resamplers given, so that tests can make the first one fail.
void resizeWithFallback(Picture& picture, int width, int height, Resampler primary, Resampler fallback);
} // namespace detail

} // namespace vistrel

#pragma once
// SSIMULACRA 2 (version 2.1): a perceptual score of how a distorted picture looks beside its
// original, 100 for identical pictures, about 90 where no difference can be seen, 80 very high,
// 70 high, 50 medium and 30 low quality; strong damage goes below 0.
//
// How it is measured: both pictures go from sRGB to linear light and on to a positive XYB
// colour space (the opsin absorbance mix of the eye's cones, a cube root, then X scaled by 14
// and B taken relative to Y). On six scales, each half the size of the one before (2 x 2
// averages in linear light; a scale starts only while the previous one has both sides of at
// least 8 pixels), every XYB channel is blurred with a Gaussian (sigma 1.5, a truncated-cosine
// kernel of nine taps, zero outside the picture) and three error maps are made per pixel:
//   ssim       1 - (1 - (mu1 - mu2)^2) (2 cov12 + C2) / (var1 + var2 + C2), at least 0
//   artifact   how much more local contrast |x - mu| the distorted picture has (ringing, blocks)
//   detail     how much less it has (blur, smearing)
// Each map is pooled as its mean and as its 4-norm, and the 108 results (3 channels x 6 scales
// x 2 norms x 3 maps) are weighted, summed and mapped onto the score's scale by a fixed curve.
//
// The work runs in blocks of rows and columns (with the four extra rows and columns each side
// that the blur needs) on the threads of parallelFor; each block's sums are kept apart and
// added in picture order, so the score is the same bit for bit on any number of threads.
// Memory beyond the two pictures: the coarser scales of both in linear light (three floats a
// pixel; at most about 8 bytes per pixel of the pictures, 190 MB for 24 megapixels), and under
// 1 MB per thread.
#include "core/difference_map.h"
#include "core/picture.h"

#include <atomic>
#include <vector>

namespace vistrel {

// The smallest side a picture needs to be scored.
inline constexpr int kSsimulacra2MinSide = 8;

// Where the score is lost, at the pictures' size. A pixel's value is the weighted error of the
// place it lies in: on every scale and channel, its ssim, artifact and detail values, each
// weighted by the sum of that map's two weights (mean and 4-norm), added up over the scales
// (a coarser scale's values interpolated bilinearly to the pictures' size). A picture whose
// every pixel had this value would get exactly the weighted sum it stands for, so
// scoreOfWeightedError turns a value into the score such a picture would have: the local score.
struct Ssimulacra2Map {
    int width = 0, height = 0;
    std::vector<float> error; // width * height values, rows top to bottom, 0 where nothing is lost
};

// The score of `distorted` against `original`. Runs on up to `threads` threads (0: the
// processors this process may use). With `map`, also fills in the per-pixel error map (which
// costs up to half as much time again, and 4 bytes a pixel). Throws Error when either picture is
// empty, the sizes differ or a side is shorter than kSsimulacra2MinSide, and Cancelled when
// cancel becomes true.
double ssimulacra2(const Picture& original, const Picture& distorted, int threads = 0,
                   const std::atomic<bool>* cancel = nullptr, Ssimulacra2Map* map = nullptr);

// The fixed curve from a weighted error sum to the score: 100 for 0, falling as the error grows.
double scoreOfWeightedError(double weightedError);

// The error map drawn as the difference map is drawn (same ramp, see heatColour): a pixel's
// level is 2.55 x (100 - its local score), 0 to 255; the full scale is the 99.5th percentile
// of the levels, at least 1, and `largest` the highest level. Throws Error for an empty map.
DifferenceMap makeScoreHeatMap(const Ssimulacra2Map& map, const std::atomic<bool>* cancel = nullptr);

} // namespace vistrel

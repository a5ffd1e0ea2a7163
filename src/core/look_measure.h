#pragma once
// How a goal judges the look of an encoded picture against the picture it was made from: the
// measures a "reach this look" goal can name, one function that measures any of them, and where
// a search's result keeps the figure. Adding a measure is one enumerator, one case below and a
// field of QualityChoice.
#include "core/picture.h"

#include <atomic>

namespace vistrel {

struct QualityChoice;

enum class LookMeasure {
    Ssim,  // structural similarity of the luma, 0..1 (ssim.h)
    Score, // SSIMULACRA 2, at most 100, colour included (ssimulacra2.h)
};

// A look to reach: the measure and the least figure that passes (higher is better for each).
struct LookTarget {
    LookMeasure measure = LookMeasure::Ssim;
    double minimum = 0;
};

// The figure of `candidate` against `reference` (same size) on up to `threads` threads (0: the
// usable processors). Throws Error for pictures that cannot be compared, Cancelled.
double measureLook(LookMeasure measure, const Picture& reference, const Picture& candidate, int threads = 0,
                   const std::atomic<bool>* cancel = nullptr);

// The figure a search measured for its choice, and the place it keeps it.
double lookOf(const QualityChoice& choice, LookMeasure measure);
void setLook(QualityChoice& choice, LookMeasure measure, double figure);

} // namespace vistrel

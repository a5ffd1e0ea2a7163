#pragma once
// The "sharp" resample: a separable Lanczos-3 filter. A reduction widens the filter by the
// reduction factor, so every source pixel counts with its proper weight and fine detail above
// the target's resolution averages out instead of aliasing (the bilinear resample reads four
// source pixels a target pixel whatever the factor). An enlargement uses the filter as it is.
//
// The filter works on the stored (gamma-encoded sRGB) values, not in linear light: the JPEG
// encoder, the effects and the bilinear resample all work on those values, a reduction of
// ordinary photos looks the same either way, and a linear-light pass would cost two table
// look-ups per sample and a wider intermediate. (In linear light, fine light-dark patterns
// reduce to a lighter grey; on the stored values they give their value average.)
#include "core/picture.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace vistrel {

// The picture at exactly width x height. Pixel centres are mapped (target x + 0.5 at source
// (x + 0.5) * Ws / width); the filter's taps beyond the border repeat the border pixel. Each
// target value is the weighted sum rounded to the nearest integer and limited to 0..255. Rows
// are spread over up to `threads` threads (0: one per usable processor). Throws Error for a
// target side below 1 or an empty source, Cancelled when cancel becomes true.
Picture resampleSharp(const Picture& source, int width, int height, int threads = 0,
                      const std::atomic<bool>* cancel = nullptr);

// How a resize resamples: the bilinear resample (with its fallback, see resizeTo) or the sharp
// one.
enum class Resample { Bilinear, Sharp };

// "bilinear", "sharp" and back; the parse gives nothing for any other text.
const char* resampleName(Resample resample);
std::optional<Resample> parseResample(std::string_view text);

// resizeTo or resampleSharp, as `resample` says. The sharp resample runs on up to `threads`
// threads (0: one per usable processor) and reads `cancel` (Cancelled); the bilinear one
// ignores both. When the sharp resample runs out of memory, resizeTo does the resize. Errors
// as the resample's.
void resizeWith(Picture& picture, int width, int height, Resample resample, int threads = 0,
                const std::atomic<bool>* cancel = nullptr);

// The Lanczos-3 kernel, sin(pi x) sin(pi x / 3) / (pi^2 x^2 / 3) for |x| < 3, else 0.
double lanczos3(double x);

} // namespace vistrel

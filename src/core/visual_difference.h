#pragma once
// The visual difference of two pictures: the root mean square, over the pixels, of the
// per-pixel colour distance.
#include "core/picture.h"

namespace vistrel {

// sqrt(S / (width x height)) where S is the 64-bit sum over every pixel and channel of the
// squared channel difference. 0 for identical pictures, about 441.67 for black against white.
// Throws Error("Cannot compare bitmaps") when either picture is empty or the sizes differ.
double visualDifference(const Picture& a, const Picture& b);

} // namespace vistrel

#pragma once
// Transparency flattened against white, the colour a page or a viewer's background most often
// has, so a logo with a transparent surround keeps its look. Shared by the decoders of formats
// that carry an alpha channel and hand their pixels over as blue, green, red, alpha.
#include "core/picture.h"

#include <cstdint>

namespace vistrel {

// Writes the rows of a width x height blue-green-red-alpha buffer (not premultiplied, rows of
// `bgraStride` bytes) into `into`, which has that size, each pixel blended over white.
void flattenBgraOverWhite(const std::uint8_t* bgra, std::size_t bgraStride, Picture& into);

// The same for red-green-blue-alpha rows, as libraries that give no other order hand them over.
void flattenRgbaOverWhite(const std::uint8_t* rgba, std::size_t rgbaStride, Picture& into);

} // namespace vistrel

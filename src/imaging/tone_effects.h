#pragma once
// Tone maps with an amount: each channel of each pixel is replaced on its own (Saturate also
// uses the pixel's grey value). All work in place. The amount comes from the editor's slider
// (1..255) or a batch entry (0..255); any int is accepted, results are clamped to 0..255.
#include "core/picture.h"

namespace vistrel {

// v moves away from 127 by (|127 - v| * amount) div 255. Amount 0 changes nothing.
void contrast(Picture& picture, int amount);
// v + ((255 - v) * amount) div 255. Amount 0 changes nothing.
void lightness(Picture& picture, int amount);
// v - (v * amount) div 255. Amount 0 changes nothing.
void darkness(Picture& picture, int amount);
// g + ((v - g) * amount) div 255 with g = (R + G + B) div 3. Amount 255 changes nothing,
// amount 0 gives the grey picture.
void saturate(Picture& picture, int amount);

} // namespace vistrel

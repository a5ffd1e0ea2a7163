#pragma once
// An ICC profile for the colours a coded-picture description (primaries and transfer function,
// as HEIF's "nclx" box and video streams state them) stands for, so a picture that names its
// colours that way keeps them in outputs, which carry ICC profiles only.
#include "core/bytes.h"

namespace vistrel {

struct CodedColours {
    int primaries = 2; // the code point of the colour primaries (1 BT.709/sRGB, 9 BT.2020, 12 P3 ...)
    int transfer = 2;  // the code point of the transfer function (13 sRGB, 1/6/14/15 BT.709, ...)
    // The chromaticities of red, green, blue and white (x, y each); all 0: those the primaries'
    // code point stands for.
    double red[2] = {0, 0}, green[2] = {0, 0}, blue[2] = {0, 0}, white[2] = {0, 0};
};

// The RGB matrix profile of those colours; nothing when they are sRGB's own (the colours every
// output is taken to have without a profile), unspecified, or a transfer function a matrix
// profile cannot state (PQ, HLG).
Bytes iccOfCodedColours(const CodedColours& colours);

} // namespace vistrel

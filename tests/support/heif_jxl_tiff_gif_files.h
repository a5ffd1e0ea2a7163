#pragma once
// HEIF, JPEG XL, TIFF and GIF files made with the libraries' own encoders (libheif, libjxl,
// libtiff, giflib), for the tests of our decoders, and a CMYK colour profile made with Little
// CMS for the TIFF conversion.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>
#include <vector>

namespace vistrel::test {

struct HeifFile {
    int quality = 90;
    int depth = 8;                   // 8 or 10
    std::vector<std::uint8_t> alpha; // one value per pixel; empty: opaque
    Bytes icc;                       // a "prof" colour profile when not empty
    Bytes exif;                      // the TIFF structure, stored as an Exif item when not empty
    int orientation = 1;             // 1..8: how the stored pixels are to be shown (irot/imir)
    int nclxPrimaries = 0;           // a coded colour description ("nclx") with these primaries
                                     // and the sRGB curve when not 0 (and no profile is given)
};
Bytes makeHeif(const Picture& picture, const HeifFile& options = {});

// A HEIF file whose primary picture is a grid of columns x rows tiles, each coded on its own
// (lossless AV1 through libavif: libheif puts a grid together whatever codes its tiles). The
// picture's sides must divide into tiles of at least 64 x 64 pixels.
Bytes makeHeifGrid(const Picture& picture, int columns, int rows);

struct JxlFile {
    float distance = 1.0f;           // 0: lossless
    std::vector<std::uint8_t> alpha; // one value per pixel; empty: opaque
    Bytes icc;                       // the file's colour profile when not empty
    int orientation = 1;             // the codestream's orientation, 1..8
};
Bytes makeJxl(const Picture& picture, const JxlFile& options = {});

enum class TiffLayout { Rgb, Rgb16, Grey, Palette, RgbAlpha, Cmyk };
struct TiffFile {
    TiffLayout layout = TiffLayout::Rgb;
    int compression = 1;            // libtiff's COMPRESSION_* (1 none, 5 LZW, 8 Deflate, 32773 PackBits, 7 JPEG)
    bool bigEndian = false;
    bool tiled = false;             // 16 x 16 tiles instead of strips
    std::vector<std::uint8_t> alpha; // for RgbAlpha: one (unassociated) value per pixel
    Bytes icc;
    int orientation = 1;            // the Orientation tag
    bool exif = false;              // an EXIF directory with DateTimeOriginal and a GPS one
    bool secondPage = false;        // a second, black page after the picture
};
// Written through a temporary file, which is removed again.
Bytes makeTiff(const Picture& picture, const TiffFile& options = {});

struct GifFile {
    bool interlaced = false;
    int transparentIndex = -1;     // this palette index is transparent when >= 0
    int left = 0, top = 0;         // where the frame lies on a screen of screenWidth x screenHeight
    int screenWidth = 0, screenHeight = 0; // 0: the picture's size
    bool secondFrame = false;      // a second, black frame follows
};
// The picture's colours are reduced to at most 256 (the first ones met); palette index 0 is
// the first colour, so a transparent index of 0 makes that colour transparent.
Bytes makeGif(const Picture& picture, const GifFile& options = {});

// A CMYK printer profile (Lab connection space) whose inks act as plain subtractive primaries.
Bytes cmykProfile();

} // namespace vistrel::test

#pragma once
// WebP and AVIF files made with the libraries' own encoders, for the tests of our decoders, and
// the same files with a header that claims another size.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdint>
#include <vector>

namespace vistrel::test {

struct WebpFile {
    bool lossless = false;
    int quality = 90;                 // of a lossy file
    std::vector<std::uint8_t> alpha;  // one value per pixel, rows top to bottom; empty: opaque
    Bytes icc;                        // an ICCP chunk when not empty
    Bytes exif;                       // an EXIF chunk holding these bytes when not empty
};
Bytes makeWebp(const Picture& picture, const WebpFile& options = {});

struct AvifFile {
    int quantizer = 0;                // 0 (best) .. 63; 0 with 4:4:4 is near lossless
    bool yuv444 = true;               // else 4:2:0
    int depth = 8;                    // 8, 10 or 12
    std::vector<std::uint8_t> alpha;  // one value per pixel; empty: opaque
    Bytes icc;
    Bytes exif;                       // the TIFF structure; the library writes its own header
    int rotation = 0;                 // irot: angle x 90 degrees anticlockwise, when not 0
    int mirror = -1;                  // imir mode when 0 or 1
    // clap: the clean aperture as a crop rectangle (x, y, width, height) when width > 0
    std::uint32_t crop[4] = {0, 0, 0, 0};
};
Bytes makeAvif(const Picture& picture, const AvifFile& options = {});

// An AVIF grid of columns x rows tiles, each a tile x tile picture of one grey, made with the
// library's grid encoder.
Bytes makeAvifGrid(int columns, int rows, int tile);

// The AVIF file with a `free` box of `bytes` bytes of padding at its end.
Bytes withAvifPadding(Bytes avif, std::size_t bytes);

// The lossless WebP file with its image chunk grown by `bytes` zero bytes after its data (the
// chunk sizes in the headers follow).
Bytes withWebpChunkPadding(Bytes webp, std::size_t bytes);

// A WebP file of a bare lossy or lossless frame whose frame header claims width x height (each
// below 16384) instead of its own size.
Bytes withWebpFrameSize(Bytes webp, int width, int height);

// An AVIF file whose image size property ("ispe") claims width x height.
Bytes withAvifSize(Bytes avif, std::uint32_t width, std::uint32_t height);

} // namespace vistrel::test

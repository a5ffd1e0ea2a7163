/*
 * Builds small WebP and AVIF files in memory from a Picture, and rewrites bytes of finished files
 * so that their headers or padding differ from what an encoder writes. The make functions gather
 * pixels and alpha into one BGRA buffer, encode it, copy the library's output into Bytes and
 * release the library's memory. The with functions take such a file by value, edit it at fixed or
 * searched offsets and return it without encoding again. Failures are thrown as
 * std::runtime_error. The two WebP editors need a file whose first chunk is the image itself.
 */
#include "webp_avif_files.h"

#include <avif/avif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <stdexcept>

namespace vistrel::test {

namespace {

// Joins the picture's three colour bytes with a fourth byte for alpha. The counter i runs over
// pixels row by row, so a non-empty alpha must hold width x height values in that order.
std::vector<std::uint8_t> bgraOf(const Picture& picture, const std::vector<std::uint8_t>& alpha) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<std::uint8_t> bgra(std::size_t(picture.width()) * picture.height() * 4);
    std::size_t i = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x, ++i) {
            std::memcpy(&bgra[i * 4], picture.at(x, y), 3);
            bgra[i * 4 + 3] = alpha.empty() ? 255 : alpha[i];
        }
    return bgra;
}

} // namespace

Bytes makeWebp(const Picture& picture, const WebpFile& options) {
    const std::vector<std::uint8_t> bgra = bgraOf(picture, options.alpha);
    std::uint8_t* out = nullptr;
    const int stride = picture.width() * 4;
    // A lossless file is encoded from the BGRA copy even when opaque, its alpha then being 255
    // throughout. An opaque lossy file is encoded straight from the picture's own rows, which may
    // be padded, hence picture.stride() and not width x 3.
    const std::size_t size =
        options.lossless ? WebPEncodeLosslessBGRA(bgra.data(), picture.width(), picture.height(), stride, &out)
        : options.alpha.empty()
            ? WebPEncodeBGR(picture.data(), picture.width(), picture.height(), int(picture.stride()),
                            float(options.quality), &out)
            : WebPEncodeBGRA(bgra.data(), picture.width(), picture.height(), stride, float(options.quality), &out);
    // The simple WebP encoders report failure by returning a size of 0.
    if (size == 0)
        throw std::runtime_error("WebP encode failed");
    Bytes file(out, out + size);
    WebPFree(out);
    // Without metadata the encoder's file is returned as it is. Going through the mux would put an
    // extended header before the image chunk, and the functions below that look for the image at
    // byte 12 would refuse the file.
    if (options.icc.empty() && options.exif.empty())
        return file;
    WebPMux* mux = WebPMuxNew();
    const WebPData image{file.data(), file.size()};
    // The last argument, 1, makes the mux keep its own copy of the data, here and for both chunks
    // below.
    WebPMuxSetImage(mux, &image, 1);
    if (!options.icc.empty()) {
        const WebPData icc{options.icc.data(), options.icc.size()};
        WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    }
    if (!options.exif.empty()) {
        const WebPData exif{options.exif.data(), options.exif.size()};
        WebPMuxSetChunk(mux, "EXIF", &exif, 1);
    }
    WebPData assembled{};
    if (WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK)
        throw std::runtime_error("WebP mux failed");
    // Copied out first, because WebPDataClear frees the assembled bytes.
    Bytes withChunks(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return withChunks;
}

Bytes makeAvif(const Picture& picture, const AvifFile& options) {
    avifImage* image = avifImageCreate(std::uint32_t(picture.width()), std::uint32_t(picture.height()),
                                       std::uint32_t(options.depth),
                                       options.yuv444 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420);
    const std::vector<std::uint8_t> bgra = bgraOf(picture, options.alpha);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    // Set after the defaults, which take the depth of the image. With a depth of 10 the library
    // would otherwise expect two bytes per channel and read past the end of the 8-bit buffer.
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    // The field is not const because the same struct also serves decoding; the conversion to YUV
    // just reads the pixels.
    rgb.pixels = const_cast<std::uint8_t*>(bgra.data());
    rgb.rowBytes = std::uint32_t(picture.width() * 4);
    // When alpha is ignored the image gets no alpha plane, so an opaque picture makes a file
    // without an alpha item.
    rgb.ignoreAlpha = options.alpha.empty() ? AVIF_TRUE : AVIF_FALSE;
    if (avifImageRGBToYUV(image, &rgb) != AVIF_RESULT_OK)
        throw std::runtime_error("AVIF conversion failed");
    if (!options.icc.empty())
        avifImageSetProfileICC(image, options.icc.data(), options.icc.size());
    if (!options.exif.empty())
        avifImageSetMetadataExif(image, options.exif.data(), options.exif.size());
    // Set after the EXIF block, whose Orientation the library would turn into these.
    image->transformFlags = 0;
    if (options.rotation != 0) {
        image->transformFlags |= AVIF_TRANSFORM_IROT;
        image->irot.angle = std::uint8_t(options.rotation);
    }
    // Mode 0 is a real mirror axis, so absence is -1 here, unlike the rotation, where 0 means
    // none.
    if (options.mirror >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IMIR;
        image->imir.mode = std::uint8_t(options.mirror);
    }
    if (options.crop[2] > 0) {
        const avifCropRect rect{options.crop[0], options.crop[1], options.crop[2], options.crop[3]};
        avifDiagnostics diagnostics{};
        // The file stores the crop as a size and a centre offset in fractions. The conversion
        // refuses a rectangle that does not fit, such as one reaching outside the image.
        if (!avifCleanApertureBoxConvertCropRect(&image->clap, &rect, image->width, image->height, image->yuvFormat,
                                                 &diagnostics))
            throw std::runtime_error("AVIF clean aperture refused");
        image->transformFlags |= AVIF_TRANSFORM_CLAP;
    }
    avifEncoder* encoder = avifEncoderCreate();
    encoder->speed = AVIF_SPEED_FASTEST;
    // Equal limits pin the quantizer, so the encoder cannot choose another within a range. Alpha
    // is pinned at 0, the best quality, whatever the colour uses.
    encoder->minQuantizer = encoder->maxQuantizer = options.quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = 0;
    avifRWData output = AVIF_DATA_EMPTY;
    const avifResult result = avifEncoderWrite(encoder, image, &output);
    avifEncoderDestroy(encoder);
    avifImageDestroy(image);
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("AVIF encode failed: ") + avifResultToString(result));
    Bytes file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return file;
}

Bytes makeAvifGrid(int columns, int rows, int tile) {
    std::vector<avifImage*> cells;
    for (int i = 0; i < columns * rows; ++i) {
        avifImage* cell = avifImageCreate(std::uint32_t(tile), std::uint32_t(tile), 8, AVIF_PIXEL_FORMAT_YUV420);
        if (avifImageAllocatePlanes(cell, AVIF_PLANES_YUV) != AVIF_RESULT_OK)
            throw std::runtime_error("AVIF planes");
        for (int plane = 0; plane < 3; ++plane) {
            // The chroma planes of 4:2:0 have half the rows, rounded up: a tile of 65 has 33.
            const std::uint32_t height = plane == 0 ? cell->height : (cell->height + 1) / 2;
            // Clears whole rows including their padding. 128 is a middle grey in the first plane
            // and no colour in the other two.
            std::memset(cell->yuvPlanes[plane], 128, std::size_t(cell->yuvRowBytes[plane]) * height);
        }
        cells.push_back(cell);
    }
    avifEncoder* encoder = avifEncoderCreate();
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_WORST_QUALITY;
    // The cells are read row by row and must stay alive until this returns. The flag says that
    // this is a still picture and that no further frame follows.
    avifResult result = avifEncoderAddImageGrid(encoder, std::uint32_t(columns), std::uint32_t(rows),
                                                const_cast<const avifImage* const*>(cells.data()),
                                                AVIF_ADD_IMAGE_FLAG_SINGLE);
    avifRWData output = AVIF_DATA_EMPTY;
    // Finishing makes sense just for a grid that was accepted; otherwise the first error is kept
    // for the message below.
    if (result == AVIF_RESULT_OK)
        result = avifEncoderFinish(encoder, &output);
    avifEncoderDestroy(encoder);
    for (avifImage* cell : cells)
        avifImageDestroy(cell);
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("AVIF grid encode failed: ") + avifResultToString(result));
    Bytes file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return file;
}

Bytes withAvifPadding(Bytes avif, std::size_t bytes) {
    // A box's size counts its own 8-byte header: 100 bytes of padding give 108, written big-endian
    // as 00 00 00 6C. The box goes at the end so that offsets stored earlier in the file stay
    // right.
    const std::uint32_t size = std::uint32_t(bytes + 8);
    for (int i = 0; i < 4; ++i)
        avif.push_back(std::uint8_t(size >> (24 - 8 * i)));
    avif.insert(avif.end(), {'f', 'r', 'e', 'e'});
    avif.insert(avif.end(), bytes, 0);
    return avif;
}

Bytes withWebpChunkPadding(Bytes webp, std::size_t bytes) {
    // The chunk's name is at byte 12, its size at 16 and its data from 20, after the 12-byte RIFF
    // header.
    if (webp.size() < 20 || std::memcmp(&webp[12], "VP8L", 4) != 0)
        throw std::runtime_error("not a bare lossless WebP file");
    const auto readLE32 = [&webp](std::size_t at) {
        return std::uint32_t(webp[at]) | std::uint32_t(webp[at + 1]) << 8 | std::uint32_t(webp[at + 2]) << 16 |
               std::uint32_t(webp[at + 3]) << 24;
    };
    const auto writeLE32 = [&webp](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            webp[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    const std::uint32_t chunk = readLE32(16);
    webp.resize(20 + chunk); // drop the chunk's pad byte, if any
    webp.insert(webp.end(), bytes, 0);
    // The chunk's size leaves out the pad byte that makes its length even, while the RIFF size
    // counts it. A chunk of 101 bytes grown by 10 is stored as 111, one pad byte follows, the file
    // is 132 bytes long and its RIFF size is 124.
    const std::uint32_t grown = chunk + std::uint32_t(bytes);
    if (grown % 2 != 0)
        webp.push_back(0);
    writeLE32(16, grown);
    writeLE32(4, std::uint32_t(webp.size() - 8));
    return webp;
}

Bytes withWebpFrameSize(Bytes webp, int width, int height) {
    if (webp.size() >= 25 && std::memcmp(&webp[12], "VP8L", 4) == 0) {
        // Lossless: a signature byte, then width - 1 and height - 1 in 14 bits each, then the
        // alpha hint and the version, little-endian.
        std::uint32_t bits = std::uint32_t(webp[21]) | std::uint32_t(webp[22]) << 8 | std::uint32_t(webp[23]) << 16 |
                             std::uint32_t(webp[24]) << 24;
        // The mask keeps the top four bits, the alpha hint and version. Both sizes must be at
        // least 1, since 0 - 1 would set bits outside its field. 100 x 50 is stored as 99 and 49.
        bits = (bits & 0xF0000000u) | std::uint32_t(width - 1) | std::uint32_t(height - 1) << 14;
        for (int i = 0; i < 4; ++i)
            webp[std::size_t(21 + i)] = std::uint8_t(bits >> (8 * i));
        return webp;
    }
    // Lossy: RIFF header (12 bytes), "VP8 " chunk header (8), frame tag (3), start code (3), then
    // the 14-bit width and height, each with two bits of scale above it.
    if (webp.size() < 30 || std::memcmp(&webp[12], "VP8 ", 4) != 0)
        throw std::runtime_error("not a bare WebP file");
    // No 1 is subtracted in this format: a width of 300 is written as 2C 01. The 0x3F mask clears
    // the two scale bits.
    webp[26] = std::uint8_t(width & 0xFF);
    webp[27] = std::uint8_t((width >> 8) & 0x3F);
    webp[28] = std::uint8_t(height & 0xFF);
    webp[29] = std::uint8_t((height >> 8) & 0x3F);
    return webp;
}

Bytes withAvifSize(Bytes avif, std::uint32_t width, std::uint32_t height) {
    // "ispe", then a version and flags (4 bytes), the width and the height, big-endian.
    for (std::size_t at = 0; at + 16 <= avif.size(); ++at) {
        // The first match is changed and the search ends, so further size properties, such as
        // those of an alpha image or of tiles, keep their values.
        if (std::memcmp(&avif[at], "ispe", 4) != 0)
            continue;
        for (int i = 0; i < 4; ++i) {
            avif[at + 8 + i] = std::uint8_t(width >> (24 - 8 * i));
            avif[at + 12 + i] = std::uint8_t(height >> (24 - 8 * i));
        }
        return avif;
    }
    throw std::runtime_error("no ispe box");
}

} // namespace vistrel::test

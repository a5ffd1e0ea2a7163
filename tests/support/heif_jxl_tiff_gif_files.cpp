/*
 * Encodes a small picture as HEIF, as a grid of AV1 cells, as JPEG XL, TIFF or GIF, and builds a
 * CMYK profile, each returned as the bytes of a file. The makers are independent, but follow one
 * course: set up the library's encoder, reorder the picture's blue, green, red bytes to what the
 * format wants, write, then collect the output. HEIF and GIF output arrives through callbacks that
 * append to a buffer, while TIFF goes through a temporary file that is read back. Library failures
 * that are checked become std::runtime_error.
 */
#include "heif_jxl_tiff_gif_files.h"

#include "exif_fixtures.h"

#include <avif/avif.h>
#include <gif_lib.h>
#include <jxl/encode.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace vistrel::test {

namespace {

// Red, green, blue rows of the picture (and alpha when given).
std::vector<std::uint8_t> rgbOf(const Picture& picture, const std::vector<std::uint8_t>& alpha) {
    // A non-empty `alpha` must hold one value per pixel, row by row, as it is indexed by the
    // running pixel number.
    const std::size_t channels = alpha.empty() ? 3 : 4;
    std::vector<std::uint8_t> out(std::size_t(picture.width()) * picture.height() * channels);
    std::size_t i = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x, ++i) {
            const std::uint8_t* p = picture.at(x, y);
            std::uint8_t* o = &out[i * channels];
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            if (channels == 4)
                o[3] = alpha[i];
        }
    return out;
}

void checkHeif(heif_error error, const char* what) {
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("HEIF fixture: ") + what + ": " + error.message);
}

// May be called several times for one file, so it appends. `user` is the buffer handed to
// heif_context_write.
heif_error appendBytes(heif_context*, const void* data, size_t size, void* user) {
    Bytes& out = *static_cast<Bytes*>(user);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// giflib compares the returned count with the one it asked for, so anything but `size` would count
// as a failed write.
int appendGif(GifFileType* gif, const GifByteType* data, int size) {
    Bytes& out = *static_cast<Bytes*>(gif->UserData);
    out.insert(out.end(), data, data + size);
    return size;
}

} // namespace

Bytes makeHeif(const Picture& picture, const HeifFile& options) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    checkHeif(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder), "no HEVC encoder");
    heif_encoder_set_lossy_quality(encoder, options.quality);
    const int w = picture.width(), h = picture.height();
    const bool alpha = !options.alpha.empty();
    heif_image* image = nullptr;
    // Above 8 bits every channel takes two bytes, low byte first, whatever the machine's own
    // order.
    const heif_chroma chroma = options.depth > 8 ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                                 : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    checkHeif(heif_image_create(w, h, heif_colorspace_RGB, chroma, &image), "image");
    checkHeif(heif_image_add_plane(image, heif_channel_interleaved, w, h, options.depth), "plane");
    int stride = 0;
    // Rows of the plane may be padded, so positions in it are computed from `stride`, while `rgb`
    // is tightly packed.
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::vector<std::uint8_t> rgb = rgbOf(picture, options.alpha);
    const std::size_t channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (std::size_t c = 0; c < channels; ++c) {
                const std::uint8_t v = rgb[(std::size_t(y) * w + x) * channels + c];
                if (options.depth > 8) {
                    // Scales to the ten-bit range: 255 becomes 1023 and 128 becomes 513. Full
                    // white is thus reached at a depth of 10.
                    const std::uint16_t wide = std::uint16_t(v * 1023 / 255);
                    std::uint8_t* o = plane + std::size_t(y) * stride + (std::size_t(x) * channels + c) * 2;
                    o[0] = std::uint8_t(wide & 0xFF);
                    o[1] = std::uint8_t(wide >> 8);
                } else {
                    plane[std::size_t(y) * stride + std::size_t(x) * channels + c] = v;
                }
            }
    if (!options.icc.empty())
        checkHeif(heif_image_set_raw_color_profile(image, "prof", options.icc.data(), options.icc.size()), "profile");
    heif_color_profile_nclx* nclx = nullptr;
    // An ICC profile takes precedence: the coded colour description is made only without one, and
    // only for non-zero primaries.
    if (options.icc.empty() && options.nclxPrimaries != 0) {
        nclx = heif_nclx_color_profile_alloc();
        nclx->color_primaries = heif_color_primaries(options.nclxPrimaries);
        nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
        checkHeif(heif_image_set_nclx_color_profile(image, nclx), "nclx");
    }
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    // The pixels are handed over unturned; the orientation is left to libheif to record.
    encoding->image_orientation = heif_orientation(options.orientation);
    if (nclx) {
        // The options merely point at the profile, so it has to live until the encoding is done
        // and is freed on its own below.
        encoding->output_nclx_profile = nclx;
        encoding->macOS_compatibility_workaround_no_nclx_profile = 0; // the box is wanted here
    }
    heif_image_handle* handle = nullptr;
    checkHeif(heif_context_encode_image(context, image, encoder, encoding, &handle), "encode");
    // Metadata is attached to the encoded image's handle, so this can't come before the encoding,
    // and must come before the file is written.
    if (!options.exif.empty()) {
        // libheif writes the offset word in front of the TIFF header itself.
        checkHeif(heif_context_add_exif_metadata(context, handle, options.exif.data(), int(options.exif.size())), "exif");
    }
    Bytes out;
    heif_writer writer{1, &appendBytes};
    checkHeif(heif_context_write(context, &writer, &out), "write");
    heif_image_handle_release(handle);
    heif_encoding_options_free(encoding);
    if (nclx)
        heif_nclx_color_profile_free(nclx);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

// The picture's size should be a multiple of the grid: with 258 pixels over 4 columns each cell is
// 64 wide and the last 2 pixels are left out.
Bytes makeHeifGrid(const Picture& picture, int columns, int rows) {
    const int cellWidth = picture.width() / columns, cellHeight = picture.height() / rows;
    std::vector<avifImage*> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The identity matrix stores the colour channels as they are, which needs all three at
            // full resolution, hence 4:4:4.
            avifImage* cell = avifImageCreate(std::uint32_t(cellWidth), std::uint32_t(cellHeight), 8, AVIF_PIXEL_FORMAT_YUV444);
            cell->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY; // lossless RGB
            avifRGBImage rgb;
            avifRGBImageSetDefaults(&rgb, cell);
            rgb.format = AVIF_RGB_FORMAT_BGR;
            // Points straight into the picture at the cell's top left corner. With the whole
            // picture's stride as row length, each step down skips the neighbouring cells, so no
            // cell has to be copied out first. The cast is for the struct's non-const pointer; the
            // conversion only reads.
            rgb.pixels = const_cast<std::uint8_t*>(picture.at(c * cellWidth, r * cellHeight));
            rgb.rowBytes = std::uint32_t(picture.stride());
            if (avifImageRGBToYUV(cell, &rgb) != AVIF_RESULT_OK)
                throw std::runtime_error("grid fixture: conversion");
            cells.push_back(cell);
        }
    avifEncoder* encoder = avifEncoderCreate();
    encoder->speed = AVIF_SPEED_FASTEST;
    // Equal limits leave the encoder no choice of quantizer, so together with the identity matrix
    // the colours come back exactly.
    encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    avifRWData output = AVIF_DATA_EMPTY;
    // The cells must be listed row by row from the left, as the loops above made them.
    avifResult result = avifEncoderAddImageGrid(encoder, std::uint32_t(columns), std::uint32_t(rows), cells.data(),
                                                AVIF_ADD_IMAGE_FLAG_SINGLE);
    if (result == AVIF_RESULT_OK)
        result = avifEncoderFinish(encoder, &output);
    // The encoder and cells are released before the result is looked at, so they are freed on
    // failure as well.
    avifEncoderDestroy(encoder);
    for (avifImage* cell : cells)
        avifImageDestroy(cell);
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("grid fixture: ") + avifResultToString(result));
    // The bytes are copied because the buffer belongs to libavif and is freed next.
    Bytes file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return file;
}

Bytes makeJxl(const Picture& picture, const JxlFile& options) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(picture.width());
    info.ysize = std::uint32_t(picture.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.orientation = JxlOrientation(options.orientation);
    const bool alpha = !options.alpha.empty();
    // JPEG XL counts alpha as an extra channel, not as a fourth colour, though the pixel data
    // below interleaves it with them.
    if (alpha) {
        info.num_extra_channels = 1;
        info.alpha_bits = 8;
    }
    // Lossless coding needs the original colour space; with lossy coding the encoder may convert
    // to its own, which would not restore exact values.
    info.uses_original_profile = options.distance == 0 ? JXL_TRUE : JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS)
        throw std::runtime_error("JPEG XL fixture: basic info");
    // The colour space has to be set after the basic info and before the first frame. Without a
    // profile the pixels are declared as sRGB.
    if (!options.icc.empty()) {
        if (JxlEncoderSetICCProfile(encoder, options.icc.data(), options.icc.size()) != JXL_ENC_SUCCESS)
            throw std::runtime_error("JPEG XL fixture: profile");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        JxlEncoderSetColorEncoding(encoder, &srgb);
    }
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, 3);
    if (options.distance == 0)
        JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    else
        JxlEncoderSetFrameDistance(frame, options.distance);
    const std::vector<std::uint8_t> rgb = rgbOf(picture, options.alpha);
    // The final 0 means rows without padding, which is how rgbOf lays them out.
    const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS)
        throw std::runtime_error("JPEG XL fixture: frame");
    // Tells the encoder that the frame was the last one; otherwise it could not finish the file.
    JxlEncoderCloseInput(encoder);
    Bytes out(1 << 16);
    std::uint8_t* next = out.data();
    std::size_t available = out.size();
    while (JxlEncoderProcessOutput(encoder, &next, &available) == JXL_ENC_NEED_MORE_OUTPUT) {
        // Resizing can move the buffer, so the position is kept as an offset. When the first 65536
        // bytes are full, the buffer grows to 131072 and writing goes on at 65536 with 65536
        // available.
        const std::size_t used = std::size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        available = out.size() - used;
    }
    // Cuts off the part of the buffer that was never filled.
    out.resize(std::size_t(next - out.data()));
    JxlEncoderDestroy(encoder);
    return out;
}

Bytes makeTiff(const Picture& picture, const TiffFile& options) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("TIFF fixture: no temporary folder");
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("fixture.tif")));
    // The second letter fixes the byte order of the file: b for big-endian, l for little-endian.
    TIFF* tiff = TIFFOpen(path.constData(), options.bigEndian ? "wb" : "wl");
    if (!tiff)
        throw std::runtime_error("TIFF fixture: cannot open");
    const int w = picture.width(), h = picture.height();
    int samples = 3, bits = 8;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    // Shared by all pages: a second page adds its colours behind those of the first, so the
    // indices already given stay valid.
    std::map<std::uint32_t, std::uint16_t> palette; // packed RGB -> index
    switch (options.layout) {
    case TiffLayout::Rgb: break;
    case TiffLayout::Rgb16: bits = 16; break;
    case TiffLayout::Grey: samples = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
    case TiffLayout::Palette: samples = 1; photometric = PHOTOMETRIC_PALETTE; break;
    case TiffLayout::RgbAlpha: samples = 4; break;
    case TiffLayout::Cmyk: samples = 4; photometric = PHOTOMETRIC_SEPARATED; break;
    }
    // Sets the tags and writes the pixels of one page, but leaves the directory open; the caller
    // ends the page with TIFFWriteDirectory. The tags describing the layout have to be set before
    // any pixel data is written.
    const auto writePage = [&](const Picture& page, bool first) {
        // TIFFSetField takes variable arguments, so nothing converts a value to the type its tag
        // expects; the casts do that.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(options.compression));
        if (options.compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(first ? options.orientation : 1));
        if (options.layout == TiffLayout::RgbAlpha) {
            // Unassociated means that the colours are not multiplied by alpha.
            const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (options.layout == TiffLayout::Cmyk)
            TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        if (first && !options.icc.empty())
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(options.icc.size()), options.icc.data());
        if (options.layout == TiffLayout::Palette) {
            std::vector<std::uint16_t> r(256), g(256), b(256);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = page.at(x, y);
                    const std::uint32_t key = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                    // Indices follow the order of first appearance. From the 257th colour on
                    // nothing is added, and those pixels fall back to index 0 below.
                    if (!palette.count(key) && palette.size() < 256)
                        palette.emplace(key, std::uint16_t(palette.size()));
                }
            for (const auto& [key, index] : palette) {
                // The colour map holds 16-bit values; times 257 repeats the byte, so 255 becomes
                // 65535 and 128 becomes 32896.
                r[index] = std::uint16_t((key >> 16 & 0xFF) * 257);
                g[index] = std::uint16_t((key >> 8 & 0xFF) * 257);
                b[index] = std::uint16_t((key & 0xFF) * 257);
            }
            // libtiff reads as many entries per channel as the bits per sample allow, 256 here, so
            // the three arrays must be that long.
            TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        // For example 6 bytes for Rgb16 (3 samples of 2 bytes) and 4 for Cmyk.
        const std::size_t pixelBytes = std::size_t(samples) * (bits / 8);
        std::vector<std::uint8_t> rows(std::size_t(w) * h * pixelBytes);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = page.at(x, y);
                std::uint8_t* o = &rows[(std::size_t(y) * w + x) * pixelBytes];
                const std::size_t i = std::size_t(y) * w + x;
                switch (options.layout) {
                case TiffLayout::Rgb16:
                    for (int c = 0; c < 3; ++c) {
                        const std::uint16_t v = std::uint16_t(p[2 - c] * 257);
                        std::memcpy(o + 2 * c, &v, 2); // native order: libtiff swaps as the file needs
                    }
                    break;
                case TiffLayout::Grey:
                    // A plain average without weights: 10, 20 and 60 give 30.
                    o[0] = std::uint8_t((p[0] + p[1] + p[2]) / 3);
                    break;
                case TiffLayout::Palette: {
                    const std::uint32_t key = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                    o[0] = std::uint8_t(palette.count(key) ? palette[key] : 0);
                    break;
                }
                case TiffLayout::Cmyk: {
                    // Complements with their shared part as black, the rest scaled to what the
                    // black leaves (the profile multiplies each ink's light by the black's).
                    const int c = 255 - p[2], m = 255 - p[1], yy = 255 - p[0];
                    const int k = std::min({c, m, yy});
                    // Red 200, green 100, blue 50 have the complements 55, 155, 205. Their shared
                    // part k is 55, and the inks become 0, 128 and 191. Pure black has k = 255 and
                    // would divide by zero, so it gets no other ink.
                    const auto ink = [k](int v) { return k == 255 ? 0 : ((v - k) * 255 + (255 - k) / 2) / (255 - k); };
                    o[0] = std::uint8_t(ink(c));
                    o[1] = std::uint8_t(ink(m));
                    o[2] = std::uint8_t(ink(yy));
                    o[3] = std::uint8_t(k);
                    break;
                }
                default:
                    o[0] = p[2];
                    o[1] = p[1];
                    o[2] = p[0];
                    if (options.layout == TiffLayout::RgbAlpha)
                        o[3] = options.alpha.empty() ? 255 : options.alpha[i];
                }
            }
        const std::size_t rowBytes = std::size_t(w) * pixelBytes;
        if (options.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
            // The tile size is known to libtiff only once both tile dimensions are set.
            std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tiff)));
            for (int ty = 0; ty < h; ty += 16)
                for (int tx = 0; tx < w; tx += 16) {
                    // Tiles at the right and bottom edges are written whole although the picture
                    // covers just a part. With a width of 40, the tile at 32 takes 8 pixels per
                    // row and the rest stays zero, not leftovers of the tile before.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < std::min(h, ty + 16); ++y)
                        std::memcpy(&tile[std::size_t(y - ty) * 16 * pixelBytes], &rows[std::size_t(y) * rowBytes + std::size_t(tx) * pixelBytes],
                                    std::size_t(std::min(16, w - tx)) * pixelBytes);
                    TIFFWriteTile(tiff, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0);
                }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, options.compression == COMPRESSION_JPEG ? 16u : 8u);
            // Compressed strips can only be written in sequence, so the rows go out from top to
            // bottom.
            for (int y = 0; y < h; ++y)
                TIFFWriteScanline(tiff, &rows[std::size_t(y) * rowBytes], std::uint32_t(y), 0);
        }
    };
    if (options.exif) {
        // The picture's directory first, pointing at an EXIF and a GPS directory written after it.
        std::uint64_t exifOffset = 0, gpsOffset = 0;
        // The offsets are unknown until the two directories are written, so the tags start at zero
        // and are filled in at the end.
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, std::uint64_t(0));
        TIFFSetField(tiff, TIFFTAG_GPSIFD, std::uint64_t(0));
        TIFFSetField(tiff, TIFFTAG_MAKE, "Vistrel Test");
        writePage(picture, true);
        TIFFWriteDirectory(tiff);
        TIFFCreateEXIFDirectory(tiff);
        TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2024:05:06 07:08:09");
        // A custom directory isn't linked into the chain of pages; the offset returned here is the
        // way to reach it.
        TIFFWriteCustomDirectory(tiff, &exifOffset);
        TIFFCreateGPSDirectory(tiff);
        const char north[] = "N";
        TIFFSetField(tiff, GPSTAG_LATITUDEREF, north);
        // Degrees, minutes and seconds: 50 degrees 5 minutes north.
        const double latitude[3] = {50.0, 5.0, 0.0};
        TIFFSetField(tiff, GPSTAG_LATITUDE, latitude);
        TIFFWriteCustomDirectory(tiff, &gpsOffset);
        // Goes back to the picture's directory, the first in the file, to replace the zeros with
        // the real offsets. Without the rewrite the changed tags would not reach the file.
        TIFFSetDirectory(tiff, 0);
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
        TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
        TIFFRewriteDirectory(tiff);
    } else {
        writePage(picture, true);
        TIFFWriteDirectory(tiff);
    }
    // The extra page has the same size and layout as the first, but is black and carries neither
    // the orientation nor the profile.
    if (options.secondPage) {
        Picture black(w, h);
        black.fill(0, 0, 0);
        writePage(black, false);
        TIFFWriteDirectory(tiff);
    }
    // Closing flushes what libtiff still holds, so it has to come before the file is read back.
    // The folder goes away with `dir` on return.
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("TIFF fixture: cannot read back");
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

Bytes makeGif(const Picture& picture, const GifFile& options) {
    const int w = picture.width(), h = picture.height();
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> indices(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            std::size_t i = 0;
            // Finds the colour or stops at the end of the list, so the table is in order of first
            // appearance, which is also what `transparentIndex` refers to. Once 256 colours are
            // in, a new one ends at 256 and is clamped to index 255.
            while (i < colours.size() && !(colours[i].Red == p[2] && colours[i].Green == p[1] && colours[i].Blue == p[0]))
                ++i;
            if (i == colours.size() && colours.size() < 256)
                colours.push_back(GifColorType{p[2], p[1], p[0]});
            indices[std::size_t(y) * w + x] = GifPixelType(std::min<std::size_t>(i, 255));
        }
    // GIF colour tables hold a power of two entries, at least 2. Five colours give a table of 8,
    // the last three black.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    colours.resize(std::size_t(size), GifColorType{0, 0, 0});
    int error = 0;
    Bytes out;
    GifFileType* gif = EGifOpen(&out, appendGif, &error);
    if (!gif)
        throw std::runtime_error("GIF fixture: open");
    // The control extension with the transparent index belongs to GIF89a, and the version must be
    // chosen before the screen descriptor is written.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    const int screenW = options.screenWidth ? options.screenWidth : w;
    const int screenH = options.screenHeight ? options.screenHeight : h;
    EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map);
    // A negative `transparent` leaves the control extension out. It applies to the image that
    // follows, so it must precede the image descriptor.
    const auto putFrame = [&](const std::vector<GifPixelType>& frame, int transparent) {
        if (transparent >= 0) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.TransparentColor = transparent;
            GifByteType block[4];
            const std::size_t length = EGifGCBToExtension(&control, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
        }
        EGifPutImageDesc(gif, options.left, options.top, w, h, options.interlaced, nullptr);
        if (options.interlaced) {
            // giflib writes lines in the order it is given them, so the interlacing is done here.
            // For 10 rows the passes are 0 8, then 4, then 2 6, then 1 3 5 7 9.
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < h; y += kStep[pass])
                    EGifPutLine(gif, const_cast<GifPixelType*>(&frame[std::size_t(y) * w]), w);
        } else {
            for (int y = 0; y < h; ++y)
                EGifPutLine(gif, const_cast<GifPixelType*>(&frame[std::size_t(y) * w]), w);
        }
    };
    putFrame(indices, options.transparentIndex);
    // The second frame is filled with the last table entry, which is a padding black unless the
    // colours fill the table exactly.
    if (options.secondFrame)
        putFrame(std::vector<GifPixelType>(indices.size(), GifPixelType(size - 1)), -1);
    // Closing writes the end of the file into `out`, so the buffer is complete only afterwards.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes cmykProfile() {
    // The AToB table: each ink removes its complement, black removes everything; the result is
    // taken as sRGB and given in Lab.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // A version below 4 goes with the V2 encoding of Lab used for the table's values.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine steps for each of four inks make 9 x 9 x 9 x 9 = 6561 nodes with three Lab values each.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    // The function runs once per node, with the inks as 0 to 65535. Full cyan without black gives
    // red 0, green 1, blue 1, which `toLab` turns into Lab; returning 0 would stop the sampling.
    // It captures nothing, as lcms2 takes a plain function pointer, so the transform comes in as
    // `cargo`.
    cmsStageSampleCLut16bit(
        table,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> int {
            const double k = in[3] / 65535.0;
            double rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = (1.0 - in[c] / 65535.0) * (1.0 - k);
            cmsCIELab value;
            cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &value, 1);
            cmsFloat2LabEncodedV2(out, &value);
            return 1;
        },
        toLab, 0);
    // The pipeline takes over the table, which is therefore freed with it and not separately.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Test CMYK");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsUInt32Number size = 0;
    // Without a buffer this call only reports the size; the second one writes the profile.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsMLUfree(description);
    cmsPipelineFree(pipeline);
    cmsCloseProfile(profile);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return out;
}

} // namespace vistrel::test

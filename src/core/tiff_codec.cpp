/*
 * Turns the first page of an in-memory TIFF into 8-bit BGR rows. libtiff pulls the bytes through
 * callbacks on a Source, which also collects its error text for fail. decodeTiff opens the handle,
 * reads the size and checks it against the limits before allocating, then takes one of two ways:
 * CMYK pages go by tile or line through Little CMS in readCmyk, and other pages through libtiff's
 * RGBA raster, flattened over white. The rows stay as stored, and the orientation is handed out
 * beside them.
 */
#include "core/tiff_codec.h"

#include "core/codec_texts.h"
#include "core/error.h"
#include "core/tiff_exif.h"

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vistrel {

namespace {

// The file in memory, read through libtiff's client procedures; the library's first error
// message is kept for the exception.
struct Source {
    ByteView bytes;
    toff_t at = 0;
    std::string error;
};

tmsize_t readSource(thandle_t handle, void* into, tmsize_t size) {
    Source& source = *static_cast<Source*>(handle);
    if (size <= 0 || source.at >= source.bytes.size())
        return 0;
    // Cut at the end of the file: with 100 bytes and at = 90, a request for 20 copies 10. The
    // check above keeps this subtraction from wrapping.
    const std::size_t n = std::min<std::size_t>(std::size_t(size), source.bytes.size() - std::size_t(source.at));
    std::memcpy(into, source.bytes.data() + source.at, n);
    source.at += n;
    return tmsize_t(n);
}
tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }
toff_t seekSource(thandle_t handle, toff_t offset, int whence) {
    Source& source = *static_cast<Source*>(handle);
    const toff_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? toff_t(source.bytes.size()) : 0;
    // toff_t is unsigned, so a step back arrives as a huge number and the sum wraps to the right
    // place: 100 plus the wrapped -8 is 92.
    source.at = base + offset;
    return source.at;
}
int closeNothing(thandle_t) { return 0; }
toff_t sourceSize(thandle_t handle) { return static_cast<Source*>(handle)->bytes.size(); }
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    Source& source = *static_cast<Source*>(user);
    if (source.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        source.error = module && *module ? std::string(module) + ": " + text : std::string(text);
    }
    // Nonzero tells libtiff the message is dealt with, so its global handler does not print it as
    // well.
    return 1;
}
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The fallback serves failures about which libtiff reported nothing, such as the size checks made
// here.
[[noreturn]] void fail(const Source& source, const char* fallback) {
    throw Error(std::string(codec_texts::kTiffErrorPrefix) + (source.error.empty() ? fallback : source.error));
}

// Deflate reaches about 1000 bytes of data a byte, and a bilevel page packs 8 pixels in each.
constexpr std::int64_t kMaxPixelsPerByte = std::int64_t(1) << 14;
// The most one allocation of the library may take: a strip or tile of a real file is far smaller.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(256) << 20;

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformFree {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// A CMYK page (contiguous samples, 8 or 16 bits, ink first) through its profile into sRGB.
void readCmyk(TIFF* tiff, Source& source, ByteView icc, std::uint16_t bits, std::uint16_t samples, Picture& picture) {
    if (icc.empty())
        throw Error(codec_texts::kTiffCmykWithoutProfile);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // Pixels go to Little CMS interleaved, in whole-byte samples, with the four inks leading;
    // separate planes would hold one ink each.
    if (planar != PLANARCONFIG_CONTIG || (bits != 8 && bits != 16) || samples < 4)
        throw Error(std::string(codec_texts::kTiffErrorPrefix) + "this CMYK layout is not supported");
    const std::unique_ptr<void, ProfileClose> cmyk(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
    const std::unique_ptr<void, ProfileClose> srgb(cmsCreate_sRGBProfile());
    if (!cmyk || cmsGetColorSpace(cmyk.get()) != cmsSigCmykData)
        throw Error(codec_texts::kTiffCmykWithoutProfile);
    // A fifth sample, such as alpha, is declared as one extra channel, which the transform steps
    // over.
    const cmsUInt32Number inFormat = (bits == 8 ? TYPE_CMYK_8 : TYPE_CMYK_16) | EXTRA_SH(samples - 4);
    // Relative colorimetric with black point compensation, as prints are usually brought to the
    // screen: the paper's white becomes white, the deepest black black.
    const std::unique_ptr<void, TransformFree> transform(
        cmsCreateTransform(cmyk.get(), inFormat, srgb.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_BLACKPOINTCOMPENSATION));
    if (!transform)
        throw Error(codec_texts::kTiffCmykWithoutProfile);
    const std::size_t pixelBytes = std::size_t(samples) * (bits / 8);
    const std::size_t width = std::size_t(picture.width());
    if (TIFFIsTiled(tiff)) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        // The transform reads whole pixels from the buffer, so a tile shorter than its dimensions
        // call for would be read past its end.
        if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 ||
            std::size_t(tileBytes) < std::size_t(tileWidth) * tileHeight * pixelBytes)
            fail(source, "the tile size is damaged");
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
        for (std::uint32_t ty = 0; ty < std::uint32_t(picture.height()); ty += tileHeight)
            for (std::uint32_t tx = 0; tx < width; tx += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, 0) < 0)
                    fail(source, "a tile cannot be read");
                // Edge tiles are stored at full size with padding: at width 1000 and tiles of 256,
                // the last one starts at 768 and gives 232 pixels.
                const std::uint32_t w = std::min<std::uint32_t>(tileWidth, std::uint32_t(width) - tx);
                const std::uint32_t h = std::min<std::uint32_t>(tileHeight, std::uint32_t(picture.height()) - ty);
                // Rows in the buffer lie a full tileWidth apart, even where only w pixels are
                // used.
                for (std::uint32_t y = 0; y < h; ++y)
                    cmsDoTransform(transform.get(), tile.data() + std::size_t(y) * tileWidth * pixelBytes,
                                   picture.at(int(tx), int(ty + y)), w);
            }
        return;
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || std::size_t(lineBytes) < width * pixelBytes)
        fail(source, "the line size is damaged");
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    // Rows are asked for in rising order because libtiff decodes a compressed strip from front to
    // back.
    for (int y = 0; y < picture.height(); ++y) {
        if (TIFFReadScanline(tiff, line.data(), std::uint32_t(y), 0) < 0)
            fail(source, "a line cannot be read");
        cmsDoTransform(transform.get(), line.data(), picture.row(y), cmsUInt32Number(width));
    }
}

} // namespace

Picture decodeTiff(ByteView bytes, const DecodeLimits& limits, PhotoMetadata* metadata, int* orientation) {
    // Declared before tiff and so destroyed after it: the handle keeps calling back into source
    // until it is closed.
    Source source{bytes, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        throw std::bad_alloc();
    // A damaged size field then makes the library report an error instead of asking for huge
    // memory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, &source);
    // "m": no memory mapping, the procedures above are the only access.
    const std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("picture", "rm", &source, readSource, writeNothing,
                                                                  seekSource, closeNothing, sourceSize, mapNothing,
                                                                  unmapNothing, options));
    // The open call has copied what it needs, so the options go before the check, and a failed
    // open leaks nothing.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        fail(source, "the file cannot be opened");

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        fail(source, "the page has no size");
    checkDecodeSize(width, height, limits.maxPixels);
    checkDataFillsPicture(width, height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
    // The library's 32-bit raster beside our picture.
    checkDecodeMemory(width, height, std::int64_t(width) * height * (4 + 3), limits.memoryBudget);

    std::uint16_t photometric = 0, bits = 1, samples = 1, stored = ORIENTATION_TOPLEFT;
    // This tag has no library default; when missing, 0 stays and the page takes the RGBA way,
    // where libtiff judges it.
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &stored);
    std::uint32_t iccSize = 0;
    void* iccData = nullptr;
    ByteView icc;
    // A view into memory the handle owns, valid while tiff is open.
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccSize, &iccData) && iccData && iccSize > 0)
        icc = ByteView(static_cast<const std::uint8_t*>(iccData), iccSize);

    Picture picture(static_cast<int>(width), static_cast<int>(height));
    std::uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_INKSET, &inkSet);
    // Separated pages with another ink set go to the RGBA branch, where TIFFRGBAImageOK refuses
    // them with a reason.
    if (photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK) {
        readCmyk(tiff.get(), source, icc, bits, samples, picture);
    } else {
        TIFFRGBAImage image;
        char reason[1024] = "";
        // The 1 makes decoding stop at the first read error instead of carrying on with gaps.
        if (!TIFFRGBAImageOK(tiff.get(), reason) || !TIFFRGBAImageBegin(&image, tiff.get(), 1, reason))
            throw Error(std::string(codec_texts::kTiffErrorPrefix) + reason);
        // Rows as stored: the Orientation is handed to the caller, who turns the picture.
        image.orientation = ORIENTATION_TOPLEFT;
        // libtiff would otherwise put the bottom row first; with both the same, raster row 0 is
        // the first row stored.
        image.req_orientation = ORIENTATION_TOPLEFT;
        const std::size_t pixels = std::size_t(width) * height;
        // nothrow, so that image can be released before the exception leaves.
        std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow) std::uint32_t[pixels]);
        if (!raster) {
            TIFFRGBAImageEnd(&image);
            throw std::bad_alloc();
        }
        const int got = TIFFRGBAImageGet(&image, raster.get(), width, height);
        TIFFRGBAImageEnd(&image);
        if (!got)
            fail(source, "the picture data cannot be read");
        // Each pixel is red, green, blue, alpha (low byte first), alpha already multiplied in:
        // over white, a channel becomes c + 255 - alpha.
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint32_t* in = raster.get() + std::size_t(y) * width;
            std::uint8_t* out = picture.row(int(y));
            for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                const std::uint32_t p = in[x];
                // Opaque pixels add 0. At alpha 128 a red of 100 becomes 100 + 127 = 227; the min
                // catches colour above its alpha, such as 200 at alpha 100, which would give 355.
                const unsigned white = 255 - TIFFGetA(p);
                out[0] = std::uint8_t(std::min(255u, TIFFGetB(p) + white));
                out[1] = std::uint8_t(std::min(255u, TIFFGetG(p) + white));
                out[2] = std::uint8_t(std::min(255u, TIFFGetR(p) + white));
            }
        }
        // Only here: readCmyk's rows are sRGB already, and the CMYK profile would misdescribe
        // them.
        if (metadata && !icc.empty())
            metadata->icc.assign(icc.begin(), icc.end());
    }
    if (metadata)
        metadata->exif = exifOfTiffPage(bytes, stored);
    if (orientation)
        *orientation = stored >= 1 && stored <= 8 ? stored : 1;
    return picture;
}

} // namespace vistrel

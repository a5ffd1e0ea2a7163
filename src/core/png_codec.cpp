#include "png_codec.h"

#include "core/decode_limit.h"
#include "core/png_chunks.h"
#include "core/error.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace vistrel {

namespace {

// libpng reports errors through a callback that must not return: it records the message and
// jumps back to the setjmp in the function that drives the library, so no C++ exception ever
// crosses libpng's C frames. Those functions hold only trivially destructible locals; what
// they change lives in a state object owned by their caller.
struct ErrorSink {
    char message[200];
};

[[noreturn]] void jumpOnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->position < length)
        png_error(png, "file is truncated");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

std::uint32_t readBig32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Deflate codes at least two bits (a length and a distance) for every 258 bytes it repeats, so
// no compressed stream inflates to more than 1032 times its size. Real encoders come close on
// pictures of one colour: libpng at levels 6 and 9 reaches 860 raw bytes per compressed byte
// (285 pixels a byte for 8-bit RGB, 2480 for 1-bit grey or palette), since the filter byte of
// each row and the block headers cost a little. The format's own ceiling is the limit.
constexpr std::int64_t kMaxInflateRatio = 1032;

// Checks the claims of the header chunk against the limits before libpng reads anything: the
// picture size, the pixel data the compressed chunks can inflate to, and the memory the decode
// needs. Files whose first chunk is not a well-formed header (with a matching checksum) are
// left to libpng, which reports what is wrong with them.
void checkHeaderClaims(ByteView bytes, const DecodeLimits& limits) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13 + 4;
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return;
    const std::uint8_t* ihdr = bytes.data() + 8;
    if (readBig32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0 ||
        readBig32(ihdr + 8 + 13) != std::uint32_t(crc32(0, ihdr + 4, 4 + 13)))
        return;
    const std::int64_t width = readBig32(ihdr + 8), height = readBig32(ihdr + 12);
    const int depth = ihdr[16], colourType = ihdr[17];
    checkDecodeSize(width, height, limits.maxPixels);

    int channels = 0;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        channels = 1;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        return; // libpng refuses the colour type
    }
    if (depth < 1 || depth > 16)
        return; // libpng refuses the depth
    // The filtered rows of a non-interlaced picture: one filter byte and the packed pixels per
    // row. An interlaced picture has more (a filter byte per row of every pass), never less.
    const std::int64_t rowBytes = 1 + (width * channels * depth + 7) / 8;
    const std::int64_t rawBytes = rowBytes * height;
    std::int64_t compressed = 0;
    for (std::size_t at = 8; bytes.size() - at >= 12;) {
        const std::int64_t length = readBig32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0)
            compressed += std::min<std::int64_t>(length, std::int64_t(bytes.size() - at - 8));
        if (length > std::int64_t(bytes.size() - at - 12))
            break; // cut short; libpng reports it
        at += 12 + std::size_t(length);
    }
    if (width * height > kPixelsAlwaysPlausible && rawBytes > kMaxInflateRatio * compressed)
        refuseTooLarge(width, height,
                       std::to_string(compressed) + " bytes of compressed pixel data cannot hold that many");
    // The picture, and libpng's two rows (at most 8 bytes a pixel) plus our row pointers.
    checkDecodeMemory(width, height, width * height * 3 + width * 16 + height * std::int64_t(sizeof(void*)),
                      limits.memoryBudget);
}

struct DecodeState {
    ErrorSink error{};
    MemoryReader reader{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    Picture picture;
    std::vector<png_bytep> rows;
    Bytes* profile = nullptr; // receives the iCCP profile when given

    ~DecodeState() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool runDecode(DecodeState& s, const DecodeLimits& limits) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s.reader, readFromMemory);
    // The size limits are ours (checkHeaderClaims and below), so that a huge header gets the
    // same refusal as in every other format.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    limitPngChunks(s.png);
    png_read_info(s.png, s.info);
    if (s.profile) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep data = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(s.png, s.info, &name, &compression, &data, &length) && data && length > 0)
            s.profile->assign(data, data + length);
    }

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Refuse a hostile size before anything is allocated for it.
    checkDecodeSize(width, height, limits.maxPixels);

    // Everything becomes 8-bit blue, green, red.
    png_set_scale_16(s.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s.png);
    // Transparency is flattened against white, the colour a page or a viewer's background
    // most often has, so a logo with a transparent surround keeps its look. The blend uses
    // the stored values as they are (no gamma conversion), like the rest of the decoder.
    // Files without transparency skip the blend, which costs a test of every pixel.
    const bool transparent =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    if (transparent) {
        png_color_16 white{};
        white.red = white.green = white.blue = white.gray = 255;
        png_set_background(s.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    png_set_bgr(s.png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_channels(s.png, s.info) != 3 || png_get_bit_depth(s.png, s.info) != 8)
        png_error(s.png, "unexpected pixel layout after conversion");

    s.picture = Picture(int(width), int(height));
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.picture.row(int(y));
    png_read_image(s.png, s.rows.data());
    // Chunks after the pixel data are not read: every pixel is here.
    return true;
}

struct EncodeState {
    ErrorSink error{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    const ByteSink* sink = nullptr;
    ByteView profile;
    std::exception_ptr sinkFailure; // what the sink threw; libpng only learns that it failed

    ~EncodeState() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<EncodeState*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        (*s->sink)(ByteView(data, length));
    } catch (...) {
        s->sinkFailure = std::current_exception();
        failed = true; // jump only once the exception is handled
    }
    if (failed)
        png_error(png, "cannot write");
}

void flushNothing(png_structp) {}

bool runEncode(EncodeState& s, const Picture& picture) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, &s, writeToSink, flushNothing);
    png_set_IHDR(s.png, s.info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(s.png, 9);
    if (!s.profile.empty()) {
        // A profile libpng finds faulty is left out with a warning rather than failing the file.
        png_set_benign_errors(s.png, 1);
        png_set_iCCP(s.png, s.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, s.profile.data(),
                     png_uint_32(s.profile.size()));
    }
    // The signature and the chunks before the pixel data; those are compressed on every
    // processor (writePngPixelData).
    png_write_info(s.png, s.info);
    return true;
}

} // namespace

Picture decodePng(ByteView bytes, std::int64_t maxPixels) {
    DecodeLimits limits;
    limits.maxPixels = maxPixels;
    return decodePng(bytes, limits);
}

Picture decodePng(ByteView bytes, const DecodeLimits& limits, Bytes* profile) {
    checkPngChunkLengths(bytes);
    checkHeaderClaims(bytes, limits);
    DecodeState s;
    s.profile = profile;
    s.reader = {bytes.data(), bytes.size(), 0};
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.error, jumpOnError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw Error("PNG error: out of memory");
    if (!runDecode(s, limits))
        throw Error(std::string("PNG error: ") + s.error.message);
    return std::move(s.picture);
}

void writePng(const Picture& picture, const ByteSink& sink, ByteView profile, const PngWriteOptions& options) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as PNG");
    EncodeState s;
    s.sink = &sink;
    s.profile = profile;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.error, jumpOnError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw Error("PNG error: out of memory");
    if (!runEncode(s, picture)) {
        if (s.sinkFailure)
            std::rethrow_exception(s.sinkFailure);
        throw Error(std::string("PNG error: ") + s.error.message);
    }
    writePngPixelData(picture, sink, options);
}

Bytes encodePng(const Picture& picture) {
    Bytes out;
    writePng(picture, [&out](ByteView piece) {
        try {
            out.insert(out.end(), piece.begin(), piece.end());
        } catch (const std::bad_alloc&) {
            throw Error("PNG error: out of memory");
        }
    });
    return out;
}

} // namespace vistrel

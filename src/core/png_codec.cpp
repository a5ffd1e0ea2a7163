#include "png_codec.h"

#include "core/decode_limit.h"
#include "core/error.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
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

struct DecodeState {
    ErrorSink error{};
    MemoryReader reader{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    Picture picture;
    std::vector<png_bytep> rows;

    ~DecodeState() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool runDecode(DecodeState& s, std::int64_t maxPixels) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s.reader, readFromMemory);
    png_set_user_limits(s.png, Picture::kMaxSide, Picture::kMaxSide);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Refuse a hostile size before anything is allocated for it.
    checkDecodeSize(width, height, maxPixels);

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
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = 255;
    png_set_background(s.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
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
    Bytes out;

    ~EncodeState() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true; // jump only once the exception is gone
    }
    if (failed)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

bool runEncode(EncodeState& s, const Picture& picture) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, &s.out, writeToMemory, flushNothing);
    png_set_IHDR(s.png, s.info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(s.png, 9);
    png_write_info(s.png, s.info);
    png_set_bgr(s.png);
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(s.png, const_cast<png_bytep>(picture.row(y))); // libpng only reads the row
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

Picture decodePng(ByteView bytes, std::int64_t maxPixels) {
    DecodeState s;
    s.reader = {bytes.data(), bytes.size(), 0};
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.error, jumpOnError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw Error("PNG error: out of memory");
    if (!runDecode(s, maxPixels))
        throw Error(std::string("PNG error: ") + s.error.message);
    return std::move(s.picture);
}

Bytes encodePng(const Picture& picture) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as PNG");
    EncodeState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.error, jumpOnError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw Error("PNG error: out of memory");
    if (!runEncode(s, picture))
        throw Error(std::string("PNG error: ") + s.error.message);
    return std::move(s.out);
}

} // namespace vistrel

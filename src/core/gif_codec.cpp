/*
 * Reads a GIF from memory with giflib and returns its first frame painted on a white canvas of the
 * logical screen's size. Records are taken in file order: extensions are read for a transparent
 * colour, and the first image record is decoded, painted and returned, so later frames are never
 * reached. Sizes are checked before the memory for them is allocated, once for the screen and once
 * for the frame. giflib pulls its bytes through a callback whose position lives in a Source on the
 * decoder's stack.
 */
#include "core/gif_codec.h"

#include "core/codec_texts.h"
#include "core/error.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

namespace {

// The read position over the caller's bytes; at never exceeds bytes.size(), which keeps the
// subtraction in readSource from wrapping.
struct Source {
    ByteView bytes;
    std::size_t at = 0;
};

int readSource(GifFileType* gif, GifByteType* into, int size) {
    Source& source = *static_cast<Source*>(gif->UserData);
    // A negative size counts as 0, and a request beyond the end is cut to what is left. The short
    // count returned is how giflib learns that the data has run out.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(size, 0)), source.bytes.size() - source.at);
    std::memcpy(into, source.bytes.data() + source.at, n);
    source.at += n;
    return int(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// GifErrorString returns null for codes it doesn't know, hence the substitute text.
[[noreturn]] void fail(int error) {
    const char* text = GifErrorString(error);
    throw Error(std::string(codec_texts::kGifErrorPrefix) + (text ? text : "the file is damaged"));
}

// LZW with 12-bit codes grows each code by one pixel at best: a run of n pixels of one colour
// takes about sqrt(2n) codes, so a few KB reach a few million pixels; the screen around a frame
// is free, which this figure bounds as well.
constexpr std::int64_t kMaxPixelsPerByte = std::int64_t(1) << 12;

} // namespace

Picture decodeGif(ByteView bytes, const DecodeLimits& limits) {
    Source source{bytes, 0};
    int error = 0;
    // giflib keeps the pointer to source and reads the header during this call, so source is
    // declared first and outlives the handle.
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, readSource, &error));
    if (!gif)
        fail(error);
    const int width = gif->SWidth, height = gif->SHeight;
    checkDecodeSize(width, height, limits.maxPixels);
    checkDataFillsPicture(width, height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
    if (width <= 0 || height <= 0)
        throw Error(std::string(codec_texts::kGifErrorPrefix) + "the picture has no size");

    // Pixel indices run from 0 to 255, so -1 matches none. giflib also reports -1 for a control
    // block without transparency.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            fail(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            throw Error(std::string(codec_texts::kGifErrorPrefix) + "the file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                fail(gif->Error);
            // giflib hands over a block with its length in front: block[0] is the count and the
            // data start at block + 1. A graphics control block has 4 data bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The remaining sub-blocks must be read up to the terminator, where giflib sets block
            // to null; otherwise the next record would be looked for inside this extension.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    fail(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            fail(gif->Error);
        const GifImageDesc& frame = gif->Image;
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours || colours->ColorCount <= 0)
            throw Error(std::string(codec_texts::kGifErrorPrefix) + "the picture has no colour table");
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Width > Picture::kMaxSide || frame.Height > Picture::kMaxSide)
            throw Error(std::string(codec_texts::kGifErrorPrefix) + "the frame's size is damaged");
        // The frame is decoded whole, also where it reaches beyond the screen.
        checkDecodeSize(frame.Width, frame.Height, limits.maxPixels);
        checkDataFillsPicture(frame.Width, frame.Height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
        Picture picture(width, height);
        // White goes in first because the loop below skips transparent and uncovered pixels rather
        // than writing them.
        picture.fill(255, 255, 255);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        // An interlaced frame sends every 8th row from 0, every 8th from 4, every 4th from 2,
        // then every 2nd from 1.
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // For an interlaced frame of 10 rows the passes give 0, 8, then 4, then 2, 6, then 1,
            // 3, 5, 7, 9: each row once.
            for (int row = frame.Interlace ? kStart[pass] : 0; row < frame.Height; row += frame.Interlace ? kStep[pass] : 1) {
                if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                    fail(gif->Error);
                // The row is tested only after it has been read, because the compressed rows
                // follow each other in one stream and even an invisible one must be consumed.
                const int y = frame.Top + row;
                if (y < 0 || y >= height)
                    continue;
                for (int x = 0; x < frame.Width; ++x) {
                    const int index = line[std::size_t(x)];
                    const int screenX = frame.Left + x;
                    // An index beyond the colour table leaves the pixel white instead of reading
                    // past the table.
                    if (index == transparent || screenX < 0 || screenX >= width || index >= colours->ColorCount)
                        continue;
                    const GifColorType& c = colours->Colors[index];
                    std::uint8_t* out = picture.at(screenX, y);
                    // Picture stores blue, green, red.
                    out[0] = c.Blue;
                    out[1] = c.Green;
                    out[2] = c.Red;
                }
            }
        }
        return picture;
    }
}

} // namespace vistrel

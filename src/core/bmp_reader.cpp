/*
 * Turns the bytes of a BMP file into a Picture with three bytes per pixel in blue, green, red
 * order. The header is parsed and validated first, then size, data length and memory are checked,
 * and only then is the picture allocated and filled. Uncompressed rows and run-length data take
 * separate decoders that share the header and the palette. The decoders rely on the earlier checks
 * for their offsets, so the order of steps in decodeBmp matters.
 */
#include "bmp_reader.h"

#include "core/decode_limit.h"
#include "core/error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace vistrel {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void truncated() {
    throw Error("BMP file is truncated");
}

// Little-endian read at any alignment. Comparing the bytes left after the position, not position +
// 2, cannot overflow for a large offset.
std::uint32_t read16(ByteView bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2)
        truncated();
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}

std::uint32_t read32(ByteView bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4)
        truncated();
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// One colour channel of a 16- or 32-bit pixel, described by its bit mask, scaled to 8 bits.
class Channel {
public:
    // A zero mask leaves the shift, the width and the table at zero, so that channel reads as 0.
    // Otherwise the lowest set bit gives the shift and the highest one the width: 0x03E0 gives
    // shift 5 and 5 bits.
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        bits_ = std::bit_width(mask >> shift_);
        if (bits_ <= 8) {
            const std::uint32_t max = (1u << bits_) - 1;
            // Scales with rounding so that the largest value becomes 255. For 5 bits max is 31,
            // and 16 becomes (16 * 255 + 15) / 31 = 132.
            for (std::uint32_t v = 0; v <= max; ++v)
                table_[v] = std::uint8_t((v * 255 + max / 2) / max);
        }
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        // Channels wider than 8 bits keep their top 8 bits: with 10 bits, 1023 >> 2 gives 255.
        // Narrower ones use the table, which 256 entries are enough for.
        return bits_ > 8 ? std::uint8_t(v >> (bits_ - 8)) : table_[v];
    }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    int bits_ = 0;
    std::array<std::uint8_t, 256> table_{};
};

// What the decoders need from any of the header variants. Offsets count from the start of the
// file, and height is positive once readHeader returns, with the row order kept in topDown.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::size_t paletteOffset = 0;
    int paletteEntrySize = 4;
    std::uint32_t masks[3] = {0, 0, 0}; // red, green, blue
    std::size_t pixelOffset = 0;
};

Header readHeader(ByteView bytes) {
    // 18 bytes cover the signature, the pixel offset at 10 and the header size at 14. Later fields
    // are checked by read16 and read32 as they are read.
    if (bytes.size() < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        throw Error("Not a BMP file");
    Header h;
    h.pixelOffset = read32(bytes, 10);
    const std::uint32_t headerSize = read32(bytes, kFileHeaderSize);
    const std::size_t info = kFileHeaderSize;

    if (headerSize == kCoreHeaderSize) {
        // The core header stores unsigned 16-bit sizes, so it cannot express a top-down picture,
        // and its palette entries have three bytes instead of four.
        h.width = read16(bytes, info + 4);
        h.height = read16(bytes, info + 6);
        h.bits = int(read16(bytes, info + 10));
        h.paletteEntrySize = 3;
        h.paletteOffset = info + kCoreHeaderSize;
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24)
            throw Error("BMP with " + std::to_string(h.bits) + " bits per pixel is not supported");
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        // The cast to a signed 32-bit value comes first, so that a negative size is recognised
        // after widening to 64 bits.
        h.width = std::int32_t(read32(bytes, info + 4));
        h.height = std::int32_t(read32(bytes, info + 8));
        h.bits = int(read16(bytes, info + 14));
        h.compression = read32(bytes, info + 16);
        h.coloursUsed = read32(bytes, info + 32);
        h.paletteOffset = info + headerSize;
        if (h.height < 0) {
            h.topDown = true;
            // Done in 64 bits, where even the smallest 32-bit height, -2147483648, can be negated.
            h.height = -h.height;
        }
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
            throw Error("BMP with " + std::to_string(h.bits) + " bits per pixel is not supported");
        const bool bitFields = h.compression == kBitFields || h.compression == kAlphaBitFields;
        // Run-length coding is tied to its own pixel depth and bit fields to 16 or 32 bits; the
        // decoders depend on these pairs and do not check them again.
        const bool fits = (h.compression == kRgb) || (h.compression == kRle8 && h.bits == 8) ||
                          (h.compression == kRle4 && h.bits == 4) ||
                          (bitFields && (h.bits == 16 || h.bits == 32));
        if (!fits)
            throw Error("BMP compression " + std::to_string(h.compression) + " with " +
                        std::to_string(h.bits) + " bits per pixel is not supported");
        if (bitFields) {
            // Version 2 and later headers hold the masks; after a plain info header they follow it.
            const std::size_t at = info + 40;
            for (int i = 0; i < 3; ++i)
                h.masks[i] = read32(bytes, at + 4 * std::size_t(i));
            // Masks that follow a 40-byte header push the palette back: three masks take 12 bytes,
            // four with alpha take 16. Larger headers already count them in their size.
            if (headerSize == 40)
                h.paletteOffset += h.compression == kAlphaBitFields ? 16 : 12;
        } else if (h.bits == 16) {
            // Without bit fields, 16-bit pixels hold five bits per colour and the top bit is
            // unused.
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        } else if (h.bits == 32) {
            h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
        }
    } else {
        throw Error("BMP header of " + std::to_string(headerSize) + " bytes is not supported");
    }

    if (h.width <= 0 || h.height <= 0)
        throw Error("BMP picture has no pixels (" + std::to_string(h.width) + " x " +
                    std::to_string(h.height) + ")");
    // readPalette subtracts these two offsets as unsigned numbers, so the pixel data must not
    // start before the palette.
    if (h.pixelOffset < h.paletteOffset)
        throw Error("BMP pixel data offset " + std::to_string(h.pixelOffset) + " lies inside the header");
    // With at least one byte of pixel data, the palette entries in front of it also lie inside the
    // file.
    if (h.pixelOffset >= bytes.size())
        throw Error("BMP pixel data offset " + std::to_string(h.pixelOffset) +
                    " lies beyond the end of the file");
    return h;
}

// The palette as blue, green, red triplets; entries the file does not hold stay black.
std::array<std::uint8_t, 256 * 3> readPalette(ByteView bytes, const Header& h) {
    std::array<std::uint8_t, 256 * 3> palette{};
    if (h.bits > 8)
        return palette;
    // Zero colours used means the full palette for the depth, such as 16 entries for 4 bits.
    std::size_t count = h.coloursUsed != 0 ? h.coloursUsed : std::size_t(1) << h.bits;
    // The palette lies between the header and the pixel data.
    count = std::min(
        {count, std::size_t(256), (h.pixelOffset - h.paletteOffset) / std::size_t(h.paletteEntrySize)});
    // Copies three bytes per entry; the fourth byte of a four-byte entry is skipped.
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&palette[i * 3], &bytes[h.paletteOffset + i * std::size_t(h.paletteEntrySize)], 3);
    return palette;
}

// The bytes of one stored row of an uncompressed file: packed pixels padded to four bytes.
std::size_t storedStride(const Header& h) {
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, so 12 bytes.
    return std::size_t((h.width * h.bits + 31) / 32) * 4;
}

// Expects decodeBmp to have confirmed that the file holds height full rows; the reads here are not
// checked again.
void decodeRows(ByteView bytes, const Header& h, const std::array<std::uint8_t, 768>& palette,
                Picture& picture) {
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t stride = storedStride(h);
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    // For these masks the channel tables map every value to itself, so copying the three bytes
    // gives the same result without the lookups.
    const bool plain32 = h.bits == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;

    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const std::uint8_t* src = bytes.data() + h.pixelOffset + std::size_t(fileRow) * stride;
        // The first row in the file is the bottom one of the picture unless the file is top-down.
        std::uint8_t* dst = picture.row(h.topDown ? fileRow : height - 1 - fileRow);
        switch (h.bits) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / h.bits;
            const unsigned mask = (1u << h.bits) - 1;
            for (int x = 0; x < width; ++x, dst += 3) {
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and
                // x = 1 by 0; with 1 bit, x = 0 shifts by 7.
                const int shift = 8 - h.bits * (x % perByte + 1);
                const unsigned index = (src[x / perByte] >> shift) & mask;
                std::memcpy(dst, &palette[index * 3], 3);
            }
            break;
        }
        case 24:
            // The file already has the picture's byte order. Only the pixels are copied, not the
            // row's padding.
            std::memcpy(dst, src, std::size_t(width) * 3);
            break;
        case 16:
            for (int x = 0; x < width; ++x, dst += 3, src += 2) {
                const std::uint32_t px = std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8;
                dst[0] = blue(px), dst[1] = green(px), dst[2] = red(px);
            }
            break;
        case 32:
            for (int x = 0; x < width; ++x, dst += 3, src += 4) {
                if (plain32) {
                    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                    continue;
                }
                const std::uint32_t px = std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8 |
                                         std::uint32_t(src[2]) << 16 | std::uint32_t(src[3]) << 24;
                dst[0] = blue(px), dst[1] = green(px), dst[2] = red(px);
            }
            break;
        }
    }
}

// Run-length data: pairs (count, index) for runs, and escapes (0, 0) end of line, (0, 1) end
// of picture, (0, 2, dx, dy) move, (0, n, ...) n literal indices padded to a 16-bit boundary.
// Pixels the data skips keep palette entry 0; runs past the row's end are cut off.
void decodeRle(ByteView bytes, const Header& h, const std::array<std::uint8_t, 768>& palette,
               Picture& picture) {
    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    const bool four = h.compression == kRle4;
    std::int64_t x = 0, row = 0;
    // Writes one pixel if the position is inside the picture and advances either way, so literals
    // beyond the row's end are consumed without being drawn.
    auto put = [&](unsigned index) {
        if (x < width && row < height) {
            const int y = int(h.topDown ? row : height - 1 - row);
            std::memcpy(picture.at(int(x), y), &palette[index * 3], 3);
        }
        ++x;
    };

    std::size_t pos = h.pixelOffset;
    const std::size_t end = bytes.size();
    // Ends as soon as the rows are used up, so data after the last end of line is not read.
    // Throughout the loop pos stays at or below end, which keeps end - pos from wrapping.
    while (row < height) {
        if (end - pos < 2) {
            if (row == height - 1 && x >= width)
                return; // the last row is complete; only the end marker is missing
            truncated();
        }
        const unsigned count = bytes[pos], value = bytes[pos + 1];
        pos += 2;
        if (count > 0) {
            // Draws only the part of the run that fits. The rest is added to x afterwards, so the
            // position is the same as if all of it had been drawn.
            const std::int64_t n = std::min<std::int64_t>(count, std::max<std::int64_t>(width - x, 0));
            // An RLE4 run alternates the two halves of its byte: count 5 with 0x12 gives 1, 2, 1,
            // 2, 1.
            for (std::int64_t i = 0; i < n; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            x += count - n;
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++row;
            break;
        case 1:
            return;
        case 2:
            if (end - pos < 2)
                truncated();
            // A move only goes right and forward in file rows. It may leave the picture; put then
            // draws nothing, and a row past the last ends the loop.
            x += bytes[pos];
            row += bytes[pos + 1];
            pos += 2;
            break;
        default: {
            const std::size_t dataBytes = four ? (value + 1) / 2 : value;
            if (end - pos < dataBytes)
                truncated();
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = bytes[pos + (four ? i / 2 : i)];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            // Five RLE4 literals use 3 bytes and skip 4. The minimum accepts a file that ends
            // without the padding byte.
            pos += std::min(end - pos, (dataBytes + 1) & ~std::size_t(1));
            break;
        }
        }
    }
}

// Run-length data codes at most 255 pixels in two bytes, 127 pixels a byte; a picture of one
// colour reaches 124 pixels a byte (runs of 255 and an end of line per row). Only the escape
// that moves the position (pixels skipped keep palette entry 0) and an early end of the picture
// go further, which real encoders hardly use. The limit keeps a margin of eight.
constexpr std::int64_t kRlePixelsPerByte = 1024;

} // namespace

Picture decodeBmp(ByteView bytes, std::int64_t maxPixels) {
    DecodeLimits limits;
    limits.maxPixels = maxPixels;
    return decodeBmp(bytes, limits);
}

Picture decodeBmp(ByteView bytes, const DecodeLimits& limits) {
    const Header h = readHeader(bytes);
    // Comes before the other checks because they multiply width by height, and before the sizes
    // are narrowed to int.
    checkDecodeSize(h.width, h.height, limits.maxPixels);
    // What the file holds must be able to fill the picture, checked before it is allocated.
    const std::size_t dataBytes = bytes.size() - h.pixelOffset;
    if (h.compression == kRle8 || h.compression == kRle4)
        checkDataFillsPicture(h.width, h.height, std::int64_t(dataBytes), kRlePixelsPerByte);
    else if (dataBytes / storedStride(h) < std::size_t(h.height))
        truncated();
    checkDecodeMemory(h.width, h.height, h.width * h.height * 3, limits.memoryBudget);
    const auto palette = readPalette(bytes, h);
    Picture picture(int(h.width), int(h.height));
    if (h.compression == kRle8 || h.compression == kRle4) {
        // Run-length data may skip pixels or end early; those pixels show palette entry 0 because
        // of this fill.
        picture.fill(palette[0], palette[1], palette[2]);
        decodeRle(bytes, h, palette, picture);
    } else {
        decodeRows(bytes, h, palette, picture);
    }
    return picture;
}

} // namespace vistrel

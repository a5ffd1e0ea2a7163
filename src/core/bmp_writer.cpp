#include "bmp_writer.h"

#include "core/error.h"

#include <cstring>

namespace vistrel {

namespace {
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
} // namespace

Bytes encodeBmp(const Picture& picture) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as BMP");
    const std::size_t stride = (picture.stride() + 3) & ~std::size_t(3);
    const std::size_t pixelBytes = stride * std::size_t(picture.height());
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    // The picture limits keep this far below 4 GiB, the most a BMP can describe.
    Bytes out(offset + pixelBytes, 0);
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, std::uint32_t(out.size()));
    put32(p + 10, std::uint32_t(offset));
    p += kFileHeaderSize;
    put32(p + 0, kInfoHeaderSize);
    put32(p + 4, std::uint32_t(picture.width()));
    put32(p + 8, std::uint32_t(picture.height())); // positive: bottom-up
    put16(p + 12, 1);                              // planes
    put16(p + 14, 24);                             // bits per pixel
    put32(p + 16, 0);                              // BI_RGB
    put32(p + 20, std::uint32_t(pixelBytes));
    put32(p + 24, kPixelsPerMetre);
    put32(p + 28, kPixelsPerMetre);
    // Colours used and important stay 0.
    std::uint8_t* rows = out.data() + offset;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rows + std::size_t(picture.height() - 1 - y) * stride, picture.row(y), picture.stride());
    return out;
}

} // namespace vistrel

/*
 * Writes a picture as an uncompressed 24-bit BMP. The 54 header bytes are built in a fixed array,
 * then the rows follow from bottom to top through one reused buffer. The streaming writer does the
 * work, and the in-memory encoder is the same writer with a sink that appends to a vector. The
 * header, the size calculation and the row loop share one padded row length, which keeps the
 * stated sizes equal to what is written.
 */
#include "bmp_writer.h"

#include "core/error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vistrel {

namespace {
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dots per inch
constexpr std::size_t kPieceSize = std::size_t(256) << 10;

// Stores the low byte first whatever the machine's byte order: 2835 is 0x0B13 and becomes 13 0B.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::size_t paddedStride(const Picture& picture) {
    // Rounds up to a multiple of four: a stride of 10 gives 13 with the low two bits cleared,
    // which is 12.
    return (picture.stride() + 3) & ~std::size_t(3);
}

std::array<std::uint8_t, kHeadersSize> headers(const Picture& picture) {
    const std::size_t pixelBytes = paddedStride(picture) * std::size_t(picture.height());
    // Starts as zeros, so the reserved fields need no writing.
    std::array<std::uint8_t, kHeadersSize> out{};
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    // The picture limits keep this far below 4 GiB, the most a BMP can describe.
    put32(p + 2, std::uint32_t(kHeadersSize + pixelBytes));
    put32(p + 10, std::uint32_t(kHeadersSize));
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
    return out;
}
} // namespace

std::uint64_t bmpFileSize(const Picture& picture) {
    return kHeadersSize + std::uint64_t(paddedStride(picture)) * std::uint64_t(picture.height());
}

void writeBmp(const Picture& picture, const ByteSink& sink) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as BMP");
    const auto head = headers(picture);
    sink(ByteView(head.data(), head.size()));

    const std::size_t stride = paddedStride(picture);
    // A stride of 3000 gives 87 rows per piece. A row longer than a whole piece still goes out,
    // one at a time.
    const std::size_t rowsPerPiece = std::max<std::size_t>(1, kPieceSize / stride);
    const std::size_t pieceRows = std::min(rowsPerPiece, std::size_t(picture.height()));
    // Zero-initialised once: the padding at the end of each row stays zero.
    std::vector<std::uint8_t> piece(pieceRows * stride, 0);
    int y = picture.height() - 1; // bottom-up
    while (y >= 0) {
        std::size_t rows = 0;
        // Copies only the picture's own bytes, never the padding. The last piece may hold fewer
        // rows, so the sink gets rows * stride bytes and no leftovers from the piece before.
        for (; rows < pieceRows && y >= 0; ++rows, --y)
            std::memcpy(piece.data() + rows * stride, picture.row(y), picture.stride());
        sink(ByteView(piece.data(), rows * stride));
    }
}

Bytes encodeBmp(const Picture& picture) {
    Bytes out;
    if (!picture.empty())
        out.reserve(std::size_t(bmpFileSize(picture)));
    // The bytes must be copied during the call, since the writer refills its buffer for the next
    // piece.
    writeBmp(picture, [&out](ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
    return out;
}

} // namespace vistrel

#include "png_chunks.h"

#include "core/error.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vistrel {

namespace {

std::uint32_t big32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The printable name of a chunk type, for messages; other bytes as "?".
std::string chunkName(const std::uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += (type[i] >= 0x20 && type[i] < 0x7F) ? char(type[i]) : '?';
    return name;
}

// The largest chunk libpng may hold in memory, compressed or inflated: colour profiles, the
// largest chunks a decode reads besides the pixel data (which libpng streams), stay far below.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(16) << 20;
// Unknown chunks libpng keeps; the decoder keeps none, this only bounds a change of that.
constexpr png_uint_32 kMaxCachedChunks = 32;

} // namespace

void checkPngChunkLengths(ByteView bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return;
    const std::size_t size = bytes.size();
    std::size_t at = 8;
    bool inPixelData = false;
    // A chunk is its length, its type, its data and a checksum: 12 bytes besides the data.
    while (size - at >= 12) {
        const std::uint32_t length = big32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        const bool pixelData = std::memcmp(type, "IDAT", 4) == 0;
        // The decoder stops once the pixel data is read: what follows it is never looked at.
        if (inPixelData && !pixelData)
            return;
        inPixelData = pixelData;
        const std::size_t rest = size - at - 12;
        if (length > rest)
            throw Error("PNG error: chunk " + chunkName(type) + " at offset " + std::to_string(at) + " claims " +
                        std::to_string(length) + " bytes, the file holds " + std::to_string(rest) +
                        " after it");
        if (std::memcmp(type, "IEND", 4) == 0)
            return;
        at += 12 + std::size_t(length);
    }
    // Less than a chunk's frame left without an end chunk: libpng reports the file as cut short.
}

void limitPngChunks(png_structp png) {
    // Each name is four letters and a NUL.
    static constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 4);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
}

} // namespace vistrel

/*
 * Builds, in memory, JPEG, BMP, PNG and TIFF files whose headers or chunks can claim far more
 * pixels or bytes than the file holds. The makers append fields in file order to one growing
 * buffer, through helpers that fix the byte order: high byte first for JPEG and PNG, low byte
 * first for BMP and TIFF. The two functions that take a finished JPEG splice segments in right
 * after its two-byte start marker, so their results can be fed to each other.
 */
#include "decode_bombs.h"

#include <zlib.h>

#include <algorithm>
#include <initializer_list>

namespace vistrel::test {

namespace {

void add(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes)
        out.push_back(std::uint8_t(b));
}

void add16(Bytes& out, unsigned v) {
    add(out, {int(v >> 8) & 0xFF, int(v) & 0xFF});
}

void add32(Bytes& out, std::uint32_t v) {
    add(out, {int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

void addLE16(Bytes& out, unsigned v) {
    add(out, {int(v) & 0xFF, int(v >> 8) & 0xFF});
}

void addLE32(Bytes& out, std::uint32_t v) {
    add(out, {int(v) & 0xFF, int(v >> 8) & 0xFF, int(v >> 16) & 0xFF, int(v >> 24) & 0xFF});
}

// The length field counts the data alone, while the checksum covers type and data; typeAt marks
// where that range begins. type must hold at least four characters.
void addPngChunk(Bytes& out, const char* type, const Bytes& data) {
    add32(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    add32(out, std::uint32_t(crc32(0, out.data() + typeAt, uInt(4 + data.size()))));
}

} // namespace

Bytes makeJpegBomb(int width, int height, int components, int scans, bool progressive, bool arithmetic,
                   std::size_t dataBytes) {
    Bytes out;
    add(out, {0xFF, 0xD8});
    // One quantization table of ones.
    add(out, {0xFF, 0xDB});
    // A segment length counts its own two bytes: here 2, plus one table number byte and 64
    // entries.
    add16(out, 2 + 65);
    out.push_back(0);
    out.insert(out.end(), 64, 1);
    // The frame: every component sampled 1 x 1 and quantized with table 0.
    add(out, {0xFF, arithmetic ? (progressive ? 0xCA : 0xC9) : (progressive ? 0xC2 : 0xC0)});
    add16(out, unsigned(8 + 3 * components));
    out.push_back(8);
    add16(out, unsigned(height));
    add16(out, unsigned(width));
    out.push_back(std::uint8_t(components));
    for (int c = 1; c <= components; ++c)
        add(out, {c, 0x11, 0});
    // DC and AC tables of a single one-bit code each; arithmetic coding needs none.
    for (int tableClass : {0x00, 0x10}) {
        if (arithmetic)
            break;
        add(out, {0xFF, 0xC4});
        add16(out, 2 + 1 + 16 + 1);
        out.push_back(std::uint8_t(tableClass));
        // One code of length 1, none of the 15 longer lengths, and symbol 0. A zero bit thus
        // decodes as "no DC change" or "end of block", so in a sequential Huffman scan one 0x00
        // byte covers four blocks.
        out.push_back(1);
        out.insert(out.end(), 15, 0);
        out.push_back(0);
    }
    for (int scan = 0; scan < scans; ++scan) {
        const bool first = scan == 0;
        // A progressive AC scan may hold just one component, so scans after the first take them in
        // turn: with 3 components and 5 scans, the later ones name 1, 2, 3, 1.
        const int inScan = first ? components : 1;
        add(out, {0xFF, 0xDA});
        add16(out, unsigned(6 + 2 * inScan));
        out.push_back(std::uint8_t(inScan));
        for (int i = 0; i < inScan; ++i)
            add(out, {first ? i + 1 : (scan - 1) % components + 1, 0x00});
        // Coefficient range of the scan: a progressive first scan carries DC alone (0 to 0), a
        // sequential one all 64; later scans name 1 to 63.
        if (first)
            add(out, {0, progressive ? 0 : 63, 0});
        else
            add(out, {1, 63, 0});
        out.insert(out.end(), dataBytes, 0x00); // a little entropy-coded data; the rest is missing
    }
    add(out, {0xFF, 0xD9});
    return out;
}

Bytes withJpegPadding(const Bytes& jpeg, std::size_t bytes) {
    Bytes padding;
    while (bytes > 0) {
        // The 16-bit length includes itself, leaving 65533 bytes per comment segment: 70000 bytes
        // become pieces of 65533 and 4467. Zero bytes give back an unchanged copy.
        const std::size_t piece = std::min<std::size_t>(bytes, 65533);
        add(padding, {0xFF, 0xFE});
        add16(padding, unsigned(piece + 2));
        padding.insert(padding.end(), piece, 'x');
        bytes -= piece;
    }
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), padding.begin(), padding.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// payload may be at most 65533 bytes, or its length no longer fits the 16-bit field; jpeg must
// hold at least its two-byte start marker.
Bytes withJpegSegmentFlood(const Bytes& jpeg, int marker, const Bytes& payload, int count) {
    Bytes segment = {0xFF, std::uint8_t(marker)};
    add16(segment, unsigned(payload.size() + 2));
    segment.insert(segment.end(), payload.begin(), payload.end());
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.reserve(jpeg.size() + segment.size() * std::size_t(count));
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Sequence and count are written as given, so a caller can build sets that contradict each other.
// The 14 bytes ahead of the data leave room for 65519 in one segment.
Bytes iccChunkPayload(int sequence, int count, const Bytes& data) {
    Bytes out = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    out.push_back(std::uint8_t(sequence));
    out.push_back(std::uint8_t(count));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes makeRle8BmpBomb(int width, int height) {
    Bytes out;
    const std::uint32_t paletteEntries = 2;
    // 14 + 40 + 8 = 62, so the file is 64 bytes long whatever size it claims.
    const std::uint32_t pixelOffset = 14 + 40 + 4 * paletteEntries;
    const Bytes data = {0x00, 0x01}; // end of picture
    add(out, {'B', 'M'});
    addLE32(out, pixelOffset + std::uint32_t(data.size()));
    addLE32(out, 0);
    addLE32(out, pixelOffset);
    addLE32(out, 40);
    addLE32(out, std::uint32_t(width));
    addLE32(out, std::uint32_t(height));
    addLE16(out, 1);
    addLE16(out, 8);
    addLE32(out, 1); // RLE8
    addLE32(out, std::uint32_t(data.size()));
    addLE32(out, 2835);
    addLE32(out, 2835);
    addLE32(out, paletteEntries);
    addLE32(out, 0);
    // Palette entries are stored blue, green, red, then a reserved byte.
    add(out, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00}); // red, white
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes makePngWithTinyData(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    add32(header, width);
    add32(header, height);
    add(header, {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, adaptive filters, no interlace
    addPngChunk(out, "IHDR", header);
    // An RGB row takes 1 + 3 * width bytes, so at width 1000 these 1024 bytes do not fill even the
    // first row of 3001.
    const Bytes zeros(1024, 0);
    Bytes packed(compressBound(uLong(zeros.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9);
    // The buffer was sized for the worst case; without the cut its unused tail would land in the
    // chunk.
    packed.resize(packedSize);
    addPngChunk(out, "IDAT", packed);
    addPngChunk(out, "IEND", {});
    return out;
}

namespace {

// Leaves the file open after the header, so callers can put their own chunks ahead of the pixel
// data.
Bytes pngStart() {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    add32(header, 1);
    add32(header, 1);
    add(header, {8, 2, 0, 0, 0}); // 8-bit RGB
    addPngChunk(out, "IHDR", header);
    return out;
}

Bytes deflated(const Bytes& raw) {
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    return packed;
}

void addOnePixelData(Bytes& out) {
    addPngChunk(out, "IDAT", deflated({0, 10, 20, 30})); // filter byte and one pixel
    addPngChunk(out, "IEND", {});
}

} // namespace

// Every entry points at the same bytes, so the directory claims entries * regionBytes while the
// file stores the region once. regionBytes must exceed 4, since smaller values are read from the
// entry itself.
Bytes makeTiffNamingOneRegion(int entries, std::uint32_t regionBytes) {
    Bytes out = {'I', 'I', 42, 0};
    addLE32(out, 8);
    addLE16(out, unsigned(entries));
    // Header, entry count, entries and next-directory offset come first: two entries put the
    // region at 8 + 2 + 24 + 4 = 38.
    const std::uint32_t region = 8 + 2 + 12 * std::uint32_t(entries) + 4;
    for (int i = 0; i < entries; ++i) {
        addLE16(out, 0xC000 + unsigned(i % 0x3000)); // tags no directory names
        addLE16(out, 7);                              // undefined
        addLE32(out, regionBytes);
        addLE32(out, region);
    }
    addLE32(out, 0); // no next directory
    out.insert(out.end(), regionBytes, 'a');
    return out;
}

Bytes makePngWithHugeChunkClaim(const char* type) {
    Bytes out = pngStart();
    add32(out, 0x7FFFFFFF);
    out.insert(out.end(), type, type + 4);
    const char text[] = "Comment\0claims two gigabytes";
    // Drops the literal's closing NUL but keeps the inner one, which ends the keyword. The file
    // stops here, with no checksum or further chunk.
    out.insert(out.end(), text, text + sizeof text - 1);
    return out;
}

Bytes makePngWithCompressedText(int count, std::size_t inflatedBytes) {
    Bytes out = pngStart();
    Bytes chunk = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}; // keyword, NUL, deflate
    // Compressed once and repeated, so reading all the chunks inflates count * inflatedBytes in
    // total.
    const Bytes text = deflated(Bytes(inflatedBytes, 'a'));
    chunk.insert(chunk.end(), text.begin(), text.end());
    for (int i = 0; i < count; ++i)
        addPngChunk(out, "zTXt", chunk);
    addOnePixelData(out);
    return out;
}

} // namespace vistrel::test

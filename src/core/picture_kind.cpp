/*
 * Names a picture's format by comparing its leading bytes with known signatures. sniffFile reads a
 * short head and passes it to sniffKind, which tries the fixed prefixes first and then the
 * container formats through the helpers. The helpers check the length before they compare, so
 * short input simply fails to match. isLoadable is a separate question, put to the format table: a
 * kind can be recognised and still not be loadable.
 */
#include "picture_kind.h"

#include "core/format_registry.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace vistrel {

namespace {
bool startsWith(ByteView bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}
// Most significant byte first: 00 00 00 1C gives 28.
std::uint32_t readBig32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool isWebp(ByteView bytes) {
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is not compared.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

// A leading file type box: its size, "ftyp", the major brand, a minor version, then the
// compatible brands up to the end of the box (as far as the bytes given reach).
bool isAvif(ByteView bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return false;
    // Does no range check: the caller must make sure that at + 4 bytes exist.
    const auto avifBrand = [&](std::size_t at) {
        return std::memcmp(bytes.data() + at, "avif", 4) == 0 || std::memcmp(bytes.data() + at, "avis", 4) == 0;
    };
    if (avifBrand(8))
        return true;
    // The box size comes from the file, so it is capped by the bytes at hand: a claim of 1000 with
    // 64 bytes given ends the search at 64.
    const std::size_t boxEnd = std::min<std::size_t>(readBig32(bytes.data()), bytes.size());
    // Starts at 16 to pass over the minor version in bytes 12 to 15. A 28-byte box has its
    // compatible brands at 16, 20 and 24.
    for (std::size_t at = 16; at + 4 <= boxEnd; at += 4)
        if (avifBrand(at))
            return true;
    return false;
}

// A leading file type box naming a HEIF brand: HEVC stills and sequences, or the brands every
// HEIF file may carry.
bool isHeif(ByteView bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return false;
    // "mif1" and "msf1" are general brands that AVIF files may list too, so a match here does not
    // rule out AVIF.
    static constexpr const char* kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    const auto heifBrand = [&](std::size_t at) {
        for (const char* brand : kBrands)
            if (std::memcmp(bytes.data() + at, brand, 4) == 0)
                return true;
        return false;
    };
    if (heifBrand(8))
        return true;
    const std::size_t boxEnd = std::min<std::size_t>(readBig32(bytes.data()), bytes.size());
    for (std::size_t at = 16; at + 4 <= boxEnd; at += 4)
        if (heifBrand(at))
            return true;
    return false;
}

bool isJxl(ByteView bytes) {
    static constexpr std::uint8_t kContainer[12] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // A bare codestream needs just its two-byte marker, the container its whole signature box.
    return startsWith(bytes, {0xFF, 0x0A}) || (bytes.size() >= 12 && std::memcmp(bytes.data(), kContainer, 12) == 0);
}

} // namespace

PictureKind sniffKind(ByteView firstBytes) {
    if (firstBytes.size() < std::size_t(kSniffLength))
        return PictureKind::Unrecognised;
    if (startsWith(firstBytes, {0xFF, 0xD8, 0xFF}))
        return PictureKind::Jpeg;
    if (startsWith(firstBytes, {0x47, 0x49, 0x46}))
        return PictureKind::Gif;
    if (startsWith(firstBytes, {0x89, 0x50, 0x4E, 0x47}))
        return PictureKind::Png;
    if (startsWith(firstBytes, {0x42, 0x4D}))
        return PictureKind::Bmp;
    if (startsWith(firstBytes, {0x49, 0x49, 0x2A}) || startsWith(firstBytes, {0x49, 0x49, 0x2B, 0x00}))
        return PictureKind::TiffLittleEndian;
    if (startsWith(firstBytes, {0x4D, 0x4D, 0x00, 0x2A}) || startsWith(firstBytes, {0x4D, 0x4D, 0x00, 0x2B}))
        return PictureKind::TiffBigEndian;
    // Cut to the same length sniffFile reads, so a whole file in memory and its head on disk give
    // the same answer.
    const ByteView head = firstBytes.first(std::min<std::size_t>(firstBytes.size(), kSniffLengthMost));
    if (isJxl(head))
        return PictureKind::Jxl;
    if (isWebp(head))
        return PictureKind::Webp;
    // Must come before isHeif: an AVIF file that also lists "mif1" would otherwise be reported as
    // Heif.
    if (isAvif(head))
        return PictureKind::Avif;
    if (isHeif(head))
        return PictureKind::Heif;
    return PictureKind::Unrecognised;
}

PictureKind sniffFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureKind::Unrecognised;
    std::array<std::uint8_t, kSniffLengthMost> head{};
    const qint64 got = file.read(reinterpret_cast<char*>(head.data()), kSniffLengthMost);
    // Also catches a failed read, which returns -1.
    if (got < kSniffLength)
        return PictureKind::Unrecognised;
    // Passes on only the bytes read, so the array's zero padding is never taken for file content.
    return sniffKind(ByteView(head.data(), std::size_t(got)));
}

bool isLoadable(PictureKind kind) { return inputFormatInfo(kind) != nullptr; }

} // namespace vistrel

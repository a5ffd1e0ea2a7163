/*
 * Recognises a picture's kind by comparing its leading bytes with fixed signatures. The file
 * variant reads just enough bytes and passes them to the in-memory variant, so both give the same
 * answer.
 */
#include "picture_kind.h"

#include <QFile>

#include <array>
#include <cstring>

namespace vistrel {

namespace {
bool startsWith(ByteView bytes, std::initializer_list<std::uint8_t> signature) {
    // The size test comes first because std::equal would otherwise read past a short input.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}
} // namespace

PictureKind sniffKind(ByteView firstBytes) {
    // Applies even where a signature is shorter: the four bytes 89 50 4E 47 alone are
    // Unrecognised, not Png.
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
    if (startsWith(firstBytes, {0x49, 0x49, 0x2A}))
        return PictureKind::TiffLittleEndian;
    return PictureKind::Unrecognised;
}

PictureKind sniffFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureKind::Unrecognised;
    std::array<std::uint8_t, kSniffLength> head{};
    const qint64 got = file.read(reinterpret_cast<char*>(head.data()), kSniffLength);
    // Also catches a failed read, which returns -1.
    if (got < kSniffLength)
        return PictureKind::Unrecognised;
    return sniffKind(head);
}

} // namespace vistrel

#pragma once
// Picture kind sniffing: the kind of a picture file is decided by its first five bytes only;
// the file name plays no part.
#include "core/bytes.h"

#include <QString>

namespace vistrel {

enum class PictureKind { Unrecognised = 0, Jpeg = 1, Gif = 2, Bmp = 3, Png = 4, TiffLittleEndian = 5 };

// Number of leading bytes the sniffer looks at.
inline constexpr int kSniffLength = 5;

// The kind of the bytes given (only the first five are read). Fewer than five bytes, or a
// start that matches no known signature, give Unrecognised. Signatures are tried in the order
// JPEG, GIF, PNG, BMP, little-endian TIFF.
PictureKind sniffKind(ByteView firstBytes);

// Reads the first five bytes of the file at path and sniffs them. A file that cannot be
// opened or holds fewer than five bytes is Unrecognised.
PictureKind sniffFile(const QString& path);

// Only JPEG, BMP and PNG are decoded.
inline bool isLoadable(PictureKind kind) {
    return kind == PictureKind::Jpeg || kind == PictureKind::Bmp || kind == PictureKind::Png;
}

} // namespace vistrel

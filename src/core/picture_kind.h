#pragma once
// Picture kind sniffing: the kind of a picture file is decided by its first bytes only; the file
// name plays no part. The five classic kinds need five bytes; WebP, AVIF, HEIF and JPEG XL are
// told by their container's header, which takes a few more.
#include "core/bytes.h"

#include <QString>

namespace vistrel {

enum class PictureKind {
    Unrecognised = 0,
    Jpeg = 1,
    Gif = 2,
    Bmp = 3,
    Png = 4,
    TiffLittleEndian = 5,
    Webp = 6,
    Avif = 7,
    Heif = 8,
    Jxl = 9,
    TiffBigEndian = 10,
};

// Number of leading bytes the classic signatures need.
inline constexpr int kSniffLength = 5;
// Number of leading bytes the sniffer looks at, at most: a WebP file is told by its first 12
// (RIFF, a size, WEBP), an AVIF file by the brands of its leading file type box.
inline constexpr int kSniffLengthMost = 64;

// The kind of the bytes given (only the first kSniffLengthMost are read). Fewer than five
// bytes, or a start that matches no known signature, give Unrecognised. Signatures are tried in
// the order JPEG, GIF, PNG, BMP, little-endian TIFF ("II*" or BigTIFF's "II+"), then big-endian
// TIFF ("MM" with 42 or 43), a JPEG XL codestream (FF 0A) or container (its 12-byte signature
// box), WebP (12 bytes), AVIF (a file type box whose major or compatible brands name "avif" or
// "avis") and HEIF (a file type box naming one of the HEIF brands, the AVIF ones aside).
PictureKind sniffKind(ByteView firstBytes);

// Reads the first bytes of the file at path and sniffs them. A file that cannot be opened or
// holds fewer than five bytes is Unrecognised.
PictureKind sniffFile(const QString& path);

// Whether the program decodes files of the kind: those of the format table's inputs
// (format_registry.h).
bool isLoadable(PictureKind kind);

} // namespace vistrel

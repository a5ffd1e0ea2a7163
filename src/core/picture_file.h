#pragma once
// Reading and writing picture files: whole-file reads, atomic writes, and loading by content.
#include "core/bytes.h"
#include "core/picture.h"

#include <QString>

namespace vistrel {

// Files larger than this are refused before they are read: no picture the program can hold
// comes from a bigger file.
inline constexpr qint64 kMaxFileSize = qint64(1) << 30;

// The whole file. Throws Error with a readable message when it cannot be opened or read, or
// is larger than kMaxFileSize.
Bytes readFile(const QString& path);

// Writes the bytes to a temporary file beside path and renames it over path, so path holds
// either its old content or all of the new one. Throws Error with a readable message.
void writeFileAtomically(const QString& path, ByteView bytes);

// Decodes by content (the sniffed kind): JPEG, BMP and PNG. Other kinds (unrecognised, GIF,
// TIFF, fewer than five bytes) throw Error("File format is not supported."); decoder failures
// throw the decoder's Error.
Picture decodePicture(ByteView bytes);

// readFile + decodePicture.
Picture loadPicture(const QString& path);

// Encode and write atomically.
void writeBmpFile(const QString& path, const Picture& picture);
void writePngFile(const QString& path, const Picture& picture);

} // namespace vistrel

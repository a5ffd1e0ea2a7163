#pragma once
// Reading and writing picture files: whole-file reads of regular files, safe writes (see
// safe_file.h), and loading by content.
#include "core/bytes.h"
#include "core/picture.h"
#include "core/png_deflate.h"
#include "core/safe_file.h"

#include <QString>

namespace vistrel {

// Files larger than this are refused before they are read: no picture the program can hold
// comes from a bigger file.
inline constexpr qint64 kMaxFileSize = qint64(1) << 30;

// The whole file. Only regular files are read: anything else (a FIFO, a device, a directory) is
// refused without waiting on it, with Error("File format is not supported."). Throws Error with
// a readable message when the file cannot be opened or read, or is larger than kMaxFileSize.
Bytes readFile(const QString& path);

// Decodes by content (the sniffed kind): JPEG, BMP and PNG, a JPEG turned upright by its EXIF
// Orientation (loadPhoto with default options). Other kinds (unrecognised, GIF, TIFF, fewer
// than five bytes) throw Error("File format is not supported."); decoder failures throw the
// decoder's Error.
Picture decodePicture(ByteView bytes);

// readFile + decodePicture.
Picture loadPicture(const QString& path);

// The working copy ("temp.bmp" in the temp folder): the picture as an uncompressed 24-bit BMP,
// streamed row by row into a private file (writePrivateFile: exclusive create, mode 0600, never
// through a symlink, renamed over a regular file of ours).
void writeWorkingCopy(const QString& path, const Picture& picture);

// Exports: the picture as an uncompressed 24-bit BMP or as PNG, streamed into a file the user
// named (writeFileAtomically). A PNG carries the colour profile given (iCCP); its pixel data is
// compressed on several processors, with the options' progress and cancel.
void writeBmpFile(const QString& path, const Picture& picture);
void writePngFile(const QString& path, const Picture& picture, ByteView profile = {},
                  const PngWriteOptions& options = {});

} // namespace vistrel

/*
 * Loads pictures from regular files and writes them out as BMP or PNG. Loading reads the whole
 * file into memory first and then decodes the bytes, with one reader for Unix and one built on
 * QFile for other systems. Each writer refuses an empty picture before it touches the path, then
 * passes the file helper a lambda that encodes into the sink it is given.
 */
#include "picture_file.h"

#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/photo_load.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"

#include <QFile>
#include <QFileInfo>

#include <system_error>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vistrel {

namespace {

[[noreturn]] void tooLargeToRead(const QString& path) {
    throw fileError("Cannot read file", path, QStringLiteral("The file is too large."));
}

#if defined(Q_OS_UNIX)

// Opens without blocking, so a FIFO without a writer or a device that waits does not hang the
// caller, then looks at what was opened and reads only a regular file.
Bytes readRegularFile(const QString& path) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw fileError("Cannot open file", path, systemReason(errno));
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced in between.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw fileError("Cannot open file", path, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw Error(probe_texts::kNotSupported);
    // Tested before the buffer is allocated; a file of exactly kMaxFileSize still passes.
    if (st.st_size > kMaxFileSize)
        tooLargeToRead(path);
    Bytes bytes(std::size_t(st.st_size));
    readInto(fd, bytes, path);
    return bytes;
}

#else

Bytes readRegularFile(const QString& path) {
    const QFileInfo info(path);
    // A missing path goes on to open(), whose error text then names the reason.
    if (info.exists() && !info.isFile())
        throw Error(probe_texts::kNotSupported);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError("Cannot open file", path, file.errorString());
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        tooLargeToRead(path);
    Bytes bytes(std::size_t(size > 0 ? size : 0));
    qint64 done = 0;
    while (done < size) {
        // A read may return less than asked for, so each one continues at done.
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()) + done, size - done);
        if (got < 0)
            throw fileError("Cannot read file", path, file.errorString());
        if (got == 0)
            break; // the file became shorter while we read it
        done += got;
    }
    // Cuts off the tail that was never filled if the file shrank.
    bytes.resize(std::size_t(done));
    return bytes;
}

#endif

} // namespace

Bytes readFile(const QString& path) {
    return readRegularFile(path);
}

Picture decodePicture(ByteView bytes) {
    // Only the pixels are kept; whatever else loadPhoto returned is dropped here.
    return std::move(loadPhoto(bytes).picture);
}

Picture loadPicture(const QString& path) {
    return decodePicture(readFile(path));
}

void writeWorkingCopy(const QString& path, const Picture& picture) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as BMP");
    writePrivateFile(path, [&picture](const ByteSink& sink) { writeBmp(picture, sink); });
}

void writeBmpFile(const QString& path, const Picture& picture) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as BMP");
    writeFileAtomically(path, [&picture](const ByteSink& sink) { writeBmp(picture, sink); });
}

void writePngFile(const QString& path, const Picture& picture, ByteView profile, const PngWriteOptions& options) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as PNG");
    // The profile view is copied but not its bytes, which must stay alive until the write is done.
    writeFileAtomically(path,
                        [&picture, profile, &options](const ByteSink& sink) { writePng(picture, sink, profile, options); });
}

} // namespace vistrel

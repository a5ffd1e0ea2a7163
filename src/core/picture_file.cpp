#include "picture_file.h"

#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vistrel {

namespace {
std::string describe(const char* what, const QString& path, const QString& reason) {
    return (QString::fromLatin1(what) + QStringLiteral(" \"") + QDir::toNativeSeparators(path) +
            QStringLiteral("\". ") + reason)
        .toStdString();
}
} // namespace

Bytes readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(describe("Cannot open file", path, file.errorString()));
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        throw Error(describe("Cannot read file", path, QStringLiteral("The file is too large.")));
    Bytes bytes(std::size_t(size > 0 ? size : 0));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()) + done, size - done);
        if (got < 0)
            throw Error(describe("Cannot read file", path, file.errorString()));
        if (got == 0)
            break; // the file became shorter while we read it
        done += got;
    }
    bytes.resize(std::size_t(done));
    return bytes;
}

void writeFileAtomically(const QString& path, ByteView bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(describe("Cannot create file", path, file.errorString()));
    const qint64 size = qint64(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Error(describe("Cannot write file", path, reason));
    }
    if (!file.commit())
        throw Error(describe("Cannot write file", path, file.errorString()));
}

Picture decodePicture(ByteView bytes) {
    switch (sniffKind(bytes)) {
    case PictureKind::Jpeg:
        return decodeJpeg(bytes);
    case PictureKind::Bmp:
        return decodeBmp(bytes);
    case PictureKind::Png:
        return decodePng(bytes);
    default:
        throw Error(probe_texts::kNotSupported);
    }
}

Picture loadPicture(const QString& path) {
    return decodePicture(readFile(path));
}

void writeBmpFile(const QString& path, const Picture& picture) {
    writeFileAtomically(path, encodeBmp(picture));
}

void writePngFile(const QString& path, const Picture& picture) {
    writeFileAtomically(path, encodePng(picture));
}

} // namespace vistrel

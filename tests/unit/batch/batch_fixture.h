#pragma once
// Fixture files for the batch tests: pictures of every kind and other files, in a temporary
// folder tree, and the Qt application a run's event loop needs.
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/png_codec.h"
#include "picture_makers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrel::test {

inline void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "unit_batch";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives until the process ends
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray toByteArray(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline void writeJpeg(const QString& path, int width, int height, std::uint32_t seed = 1) {
    writeBytes(path, toByteArray(encodeJpeg(makePhotoLikePicture(width, height, seed), {90, false})));
}
inline void writePng(const QString& path, int width, int height) {
    writeBytes(path, toByteArray(encodePng(makeGradientPicture(width, height))));
}
inline void writeBmp(const QString& path, int width, int height) {
    writeBytes(path, toByteArray(encodeBmp(makeGradientPicture(width, height))));
}
// A GIF header and a little more: sniffed as GIF whatever the name says.
// A GIF file whose screen is described but which holds no picture.
inline void writeGif(const QString& path) {
    writeBytes(path, QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace vistrel::test

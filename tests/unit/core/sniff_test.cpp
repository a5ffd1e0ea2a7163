/*
 * Checks that a picture's kind is told from its first bytes, once on byte arrays in memory through
 * sniffKind and once on real files through sniffFile. The file names there carry misleading
 * extensions, so a decision by name would fail. Input that is too short, unknown or absent gives
 * Unrecognised rather than an error.
 */
#include "core/picture_kind.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

struct SniffCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureKind expected;
};

TEST(SniffKind, FirstBytesDecideTheKind) {
    // Fewer than five bytes are never enough, and the JPEG XL container and WebP need twelve. In
    // the "ftyp" cases the first four bytes are the box size, high byte first, followed by the
    // main brand at offset 8 and the compatible brands from offset 16. Size 0x18 is 24 and takes
    // in brands at 16 and 20; size 0x14 is 20, so the "avif" at 20 lies outside and "mif1"
    // decides. An AVIF brand inside the box wins over "mif1". A box may claim more bytes than are
    // given.
    const SniffCase cases[] = {
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, PictureKind::Jpeg},
        {"gif", {'G', 'I', 'F', '8', '9', 'a'}, PictureKind::Gif},
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, PictureKind::Png},
        {"bmp", {'B', 'M', 0x36, 0x00, 0x00}, PictureKind::Bmp},
        {"little-endian tiff", {'I', 'I', 0x2A, 0x00, 0x08}, PictureKind::TiffLittleEndian},
        {"big-endian tiff", {'M', 'M', 0x00, 0x2A, 0x00}, PictureKind::TiffBigEndian},
        {"little-endian bigtiff", {'I', 'I', 0x2B, 0x00, 0x08}, PictureKind::TiffLittleEndian},
        {"big-endian bigtiff", {'M', 'M', 0x00, 0x2B, 0x00}, PictureKind::TiffBigEndian},
        {"MM with another number", {'M', 'M', 0x00, 0x2C, 0x00}, PictureKind::Unrecognised},
        {"jpeg xl codestream", {0xFF, 0x0A, 0xFA, 0x7F, 0x01}, PictureKind::Jxl},
        {"jpeg xl container", {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}, PictureKind::Jxl},
        {"jpeg xl container cut short", {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87}, PictureKind::Unrecognised},
        {"four bytes of jpeg are too few", {0xFF, 0xD8, 0xFF, 0xE0}, PictureKind::Unrecognised},
        {"empty", {}, PictureKind::Unrecognised},
        {"jpeg start without the third byte", {0xFF, 0xD8, 0x00, 0xE0, 0x00}, PictureKind::Unrecognised},
        {"png needs all four signature bytes", {0x89, 'P', 'N', 'X', 0x0D}, PictureKind::Unrecognised},
        {"only the first five bytes matter", {'B', 'M', 0, 0, 0, 'G', 'I', 'F'}, PictureKind::Bmp},
        {"text", {'h', 'e', 'l', 'l', 'o'}, PictureKind::Unrecognised},
        {"webp", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}, PictureKind::Webp},
        {"webp needs twelve bytes", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'E', 'B'}, PictureKind::Unrecognised},
        {"other riff files are not known", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}, PictureKind::Unrecognised},
        {"avif major brand", {0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0}, PictureKind::Avif},
        {"avif sequence brand", {0, 0, 0, 0x10, 'f', 't', 'y', 'p', 'a', 'v', 'i', 's', 0, 0, 0, 0}, PictureKind::Avif},
        {"avif as a compatible brand",
         {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1', 0, 0, 0, 0, 'm', 'i', 'a', 'f', 'a', 'v', 'i', 'f'},
         PictureKind::Avif},
        {"a brand past the end of the box is not read: mif1 alone makes it heif",
         {0, 0, 0, 0x14, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1', 0, 0, 0, 0, 'm', 'i', 'a', 'f', 'a', 'v', 'i', 'f'},
         PictureKind::Heif},
        {"heic major brand", {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'},
         PictureKind::Heif},
        {"heif as a compatible brand only",
         {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0, 'h', 'e', 'i', 'x'}, PictureKind::Heif},
        {"other iso media files are not known",
         {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0, 'm', 'p', '4', '1'}, PictureKind::Unrecognised},
    };
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniffKind(c.bytes), c.expected);
    }
}

TEST(SniffFile, ReadsTheFileContentNotItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path so that the call can stand inside sniffFile's argument. The file is closed,
    // and so flushed, when the lambda returns, which is before sniffFile opens it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // The explicit length keeps the terminating zero of the literal out of the data and, in the
    // cases below with zero bytes inside, keeps the array from ending at the first of them.
    EXPECT_EQ(sniffFile(write("png.jpg", QByteArray("\x89PNG\r\n\x1a\n", 8))), PictureKind::Png);
    EXPECT_EQ(sniffFile(write("jpeg.png", QByteArray("\xFF\xD8\xFF\xE1xx", 6))), PictureKind::Jpeg);
    EXPECT_EQ(sniffFile(write("four.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4))), PictureKind::Unrecognised);
    EXPECT_EQ(sniffFile(dir.filePath("missing.bmp")), PictureKind::Unrecognised);
    EXPECT_EQ(sniffFile(write("webp.png", QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16))), PictureKind::Webp);
    // The literal is split after \x18 because a hex escape takes in every hex digit that follows,
    // and the "f" of "ftyp" is one.
    EXPECT_EQ(sniffFile(write("avif.jpg", QByteArray("\0\0\0\x18" "ftypmif1\0\0\0\0" "miafavif", 24))), PictureKind::Avif);
}

} // namespace
} // namespace vistrel

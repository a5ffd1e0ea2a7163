/*
 * Checks that a picture's kind is told from its first bytes, first with byte vectors passed to
 * sniffKind and then with real files passed to sniffFile. The file test gives some files an
 * extension that disagrees with their content, so a kind taken from the name would fail. Both
 * functions are expected to answer Unrecognised when the input is short, strange or missing.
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
    const SniffCase cases[] = {
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, PictureKind::Jpeg},
        {"gif", {'G', 'I', 'F', '8', '9', 'a'}, PictureKind::Gif},
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, PictureKind::Png},
        {"bmp", {'B', 'M', 0x36, 0x00, 0x00}, PictureKind::Bmp},
        {"little-endian tiff", {'I', 'I', 0x2A, 0x00, 0x08}, PictureKind::TiffLittleEndian},
        {"big-endian tiff is not known", {'M', 'M', 0x00, 0x2A, 0x00}, PictureKind::Unrecognised},
        {"four bytes of jpeg are too few", {0xFF, 0xD8, 0xFF, 0xE0}, PictureKind::Unrecognised},
        {"empty", {}, PictureKind::Unrecognised},
        {"jpeg start without the third byte", {0xFF, 0xD8, 0x00, 0xE0, 0x00}, PictureKind::Unrecognised},
        {"png needs all four signature bytes", {0x89, 'P', 'N', 'X', 0x0D}, PictureKind::Unrecognised},
        {"only the first five bytes matter", {'B', 'M', 0, 0, 0, 'G', 'I', 'F'}, PictureKind::Bmp},
        {"text", {'h', 'e', 'l', 'l', 'o'}, PictureKind::Unrecognised},
    };
    // Five bytes are the least that is judged: four good JPEG bytes give Unrecognised, while five
    // bytes of BMP are enough.
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniffKind(c.bytes), c.expected);
    }
}

TEST(SniffFile, ReadsTheFileContentNotItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are written out before sniffFile
    // opens the path.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    EXPECT_EQ(sniffFile(write("png.jpg", QByteArray("\x89PNG\r\n\x1a\n", 8))), PictureKind::Png);
    EXPECT_EQ(sniffFile(write("jpeg.png", QByteArray("\xFF\xD8\xFF\xE1xx", 6))), PictureKind::Jpeg);
    EXPECT_EQ(sniffFile(write("four.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4))), PictureKind::Unrecognised);
    EXPECT_EQ(sniffFile(dir.filePath("missing.bmp")), PictureKind::Unrecognised);
}

} // namespace
} // namespace vistrel

#include "core/bmp_writer.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"

#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

class PictureFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const Bytes& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PictureFileTest, LoadsByContentWhateverTheName) {
    const Picture picture = test::makeGradientPicture(9, 7);
    EXPECT_EQ(loadPicture(write("png.jpg", encodePng(picture))), picture);
    EXPECT_EQ(loadPicture(write("bmp.png", encodeBmp(picture))), picture);
    const Picture fromJpeg = loadPicture(write("jpeg.png", encodeJpeg(picture, {90, false})));
    EXPECT_EQ(fromJpeg.width(), 9);
    EXPECT_EQ(fromJpeg.height(), 7);
}

TEST_F(PictureFileTest, OtherKindsAreNotSupported) {
    const Bytes cases[] = {
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
        {'I', 'I', 0x2A, 0, 8, 0, 0, 0},
        {'M', 'M', 0, 0x2A, 0, 0, 0, 8},
        {0xFF, 0xD8, 0xFF, 0xE0},
        {},
    };
    for (const Bytes& bytes : cases) {
        try {
            decodePicture(bytes);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), probe_texts::kNotSupported);
        }
    }
}

TEST_F(PictureFileTest, ReadFailureNamesTheFile) {
    try {
        readFile(dir_.filePath("missing.jpg"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.jpg"), std::string::npos) << e.what();
    }
}

TEST_F(PictureFileTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const QString path = write("out.bin", Bytes(5000, 7));
    const Bytes shorter(10, 1);
    writeFileAtomically(path, shorter);
    EXPECT_EQ(readFile(path), shorter);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.bin"});
}

TEST_F(PictureFileTest, FailedWriteThrowsAndKeepsTheOldFile) {
    EXPECT_THROW(writeFileAtomically(dir_.filePath("no/such/folder/out.bmp"), Bytes(3, 0)), Error);
    // A folder where the file should go cannot be replaced.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken"));
    EXPECT_THROW(writeBmpFile(dir_.filePath("taken"), test::makeGradientPicture(2, 2)), Error);
    EXPECT_TRUE(QFileInfo(dir_.filePath("taken")).isDir());
}

TEST_F(PictureFileTest, ExportsReadBackAsThePicture) {
    const Picture picture = test::makePhotoLikePicture(33, 21);
    writeBmpFile(dir_.filePath("a.bmp"), picture);
    writePngFile(dir_.filePath("a.png"), picture);
    EXPECT_EQ(loadPicture(dir_.filePath("a.bmp")), picture);
    EXPECT_EQ(loadPicture(dir_.filePath("a.png")), picture);
}

} // namespace
} // namespace vistrel

#include "core/bmp_writer.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"

#include "child_process.h"
#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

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
        {'h', 'e', 'l', 'l', 'o', '!'},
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

// A FIFO without a writer would block a plain open for good; the read runs in a child process
// so that a hang ends there (by its alarm) instead of stopping the test run.
TEST_F(PictureFileTest, OnlyRegularFilesAreReadAndOthersAreNotSupported) {
    const QByteArray fifo = QFile::encodeName(dir_.filePath("pipe.jpg"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.constData(), QFile::encodeName(dir_.filePath("link.jpg")).constData()), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.jpg"));
    for (const char* name : {"pipe.jpg", "link.jpg", "folder.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dir_.filePath(name);
        const test::ChildOutcome outcome = test::runInChild([&path](std::string& report) {
            try {
                loadPicture(path);
                report = "no error";
                return 1;
            } catch (const Error& e) {
                report = e.what();
                return 0;
            }
        });
        EXPECT_EQ(outcome.signal, 0) << "the read hung";
        EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
        EXPECT_EQ(outcome.report, probe_texts::kNotSupported);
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

// The BMP writers stream the rows through a small buffer: with the address space capped a few
// megabytes above what the process already holds (the picture included), writing a 36 MB BMP
// file still works, where building the file in memory first cannot (a block beyond 32 MB always
// takes fresh address space, whatever the heap has kept from earlier tests).
TEST_F(PictureFileTest, LargeBmpFilesAreWrittenWithoutAWholeFileBuffer) {
    const Picture picture = test::makePhotoLikePicture(4000, 3000);
    const struct {
        const char* name;
        void (*write)(const QString&, const Picture&);
    } writers[] = {{"working copy", writeWorkingCopy}, {"export", writeBmpFile}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = dir_.filePath("large.bmp");
        const test::ChildOutcome outcome = test::runInChild([&](std::string& report) {
            if (!test::capAddressSpace(std::int64_t(6) << 20)) {
                report = "cannot cap the address space here";
                return test::kChildSkipped;
            }
            try {
                w.write(path, picture);
                return 0;
            } catch (const std::exception& e) {
                report = e.what();
                return 1;
            }
        });
        if (outcome.exitCode == test::kChildSkipped)
            GTEST_SKIP() << outcome.report;
        ASSERT_EQ(outcome.exitCode, 0) << outcome.report;
        EXPECT_EQ(readFile(path), encodeBmp(picture));
    }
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

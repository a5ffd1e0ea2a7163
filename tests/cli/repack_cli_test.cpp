// vistrel-cli repack and batch --lossless-jpeg: JPEG files become JPEG XL files that give back
// their very bytes; everything else about the run (other inputs, refusals, the saving) as the
// user is told.
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Repacks JPEG files into JPEG XL and back through the command line, and checks that the original
// bytes return. The tests place inputs with put, start the program with run, and read the results
// from the same temporary folder, which also holds the configuration and program folders. The
// first test covers the round trip, the second the refusals, and the third batch runs where
// repacked and encoded files occur together.
class RepackCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Creates missing parent folders, so a name such as in/photo.jpg works, and returns the full
    // path ready for a command line.
    QString put(const QString& name, const Bytes& bytes) {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        writeFileAtomically(file, bytes);
        return file;
    }
    test::CliOutcome run(const QStringList& arguments) {
        return test::runCli(arguments, {{QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config"))},
                                        {QStringLiteral("VISTREL_PROGRAM_DIR"), path(QStringLiteral("program"))}});
    }
    QTemporaryDir dir_;
};

TEST_F(RepackCliTest, AJpegGoesToJpegXlAndComesBackByteForByte) {
    const Picture picture = test::makePhotoLikePicture(300, 200, 3);
    // The three inputs differ in what has to be restored besides the pixels: a baseline file, one
    // with progressive scans, and a camera file with orientation and GPS tags.
    const struct {
        const char* name;
        Bytes jpeg;
    } cases[] = {
        {"baseline.jpg", encodeJpeg(picture, {88, false})},
        {"progressive.jpg", encodeJpeg(picture, {88, true})},
        {"camera.jpg", test::cameraJpeg({.orientation = 6, .gps = true})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jpeg = put(QString::fromLatin1(c.name), c.jpeg);
        const QString jxl = path(QString::fromLatin1(c.name) + ".jxl");
        const QString back = path(QString::fromLatin1(c.name) + ".back.jpg");
        const test::CliOutcome packed = run({"repack", jpeg, jxl, "--effort", "5"});
        ASSERT_EQ(packed.exitCode, 0) << packed.errors.toStdString();
        // The whole list is compared, so the readout must be exactly these two lines, with sizes
        // in bytes and nothing after them.
        EXPECT_EQ(packed.lines, (QStringList{QStringLiteral("input: %1").arg(c.jpeg.size()),
                                             QStringLiteral("output: %1").arg(QFileInfo(jxl).size())}));
        EXPECT_EQ(sniffFile(jxl), PictureKind::Jxl);
        // The same subcommand works in both directions; here a .jxl input and a .jpg output ask
        // for the JPEG back.
        const test::CliOutcome unpacked = run({"repack", jxl, back});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.errors.toStdString();
        // Compares files, not pictures: a fresh encode that decoded to the same pixels would still
        // fail.
        EXPECT_EQ(readFile(back), c.jpeg);
    }
}

TEST_F(RepackCliTest, WrongDirectionsAndOtherFilesAreRefused) {
    const QString jpeg = put("a.jpg", encodeJpeg(test::makeGradientPicture(40, 30), {80, false}));
    const QString png = put("b.png", encodePng(test::makeGradientPicture(40, 30)));
    // Encoded from pixels, so this is a valid JPEG XL file with no JPEG inside it to give back.
    const QString ownJxl = put("c.jxl", encodeJxl(test::makeGradientPicture(40, 30), {.quality = 80, .effort = 3}));
    // A JPEG named as its own output: never written over.
    const QString misnamed = put("same.jxl", readFile(jpeg));
    // Status 2 goes with arguments that are wrong in themselves, such as an extension or an effort
    // of 12, and status 1 with files that turn out to be unsuitable.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"repack", jpeg, path("out.jpg")}, 2, "repacked into a .jxl file"},
        {{"repack", jpeg, path("out.png")}, 2, "must end in .jxl, .jpg or .jpeg"},
        {{"repack", jpeg, path("out.jxl"), "--effort", "12"}, 2, "--effort"},
        {{"repack", png, path("out.jxl")}, 1, "repack takes a JPEG file"},
        {{"repack", ownJxl, path("out.jpg")}, 1, "holds no reconstruction data"},
        {{"repack", misnamed, misnamed}, 1, "same.jxl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::CliOutcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(QLatin1String(c.message))) << outcome.errors.toStdString();
    }
    // Several cases name the same two outputs, so one look after the loop shows that none of them
    // left a file there.
    EXPECT_FALSE(QFile::exists(path("out.jxl")));
    EXPECT_FALSE(QFile::exists(path("out.jpg")));
    EXPECT_EQ(readFile(misnamed), readFile(jpeg));
}

TEST_F(RepackCliTest, BatchRepacksJpegInputsEncodesTheOthersAndReportsTheSaving) {
    const Picture picture = test::makePhotoLikePicture(320, 240, 8);
    const Bytes jpeg = encodeJpeg(picture, {90, true});
    put("in/photo.jpg", jpeg);
    put("in/scan.png", encodePng(test::makeGradientPicture(64, 48)));
    const QString out = path("out");
    const test::CliOutcome outcome =
        run({"batch", "--out", out, "--format", "jxl", "--lossless-jpeg", "--json", path("in/photo.jpg"), path("in/scan.png")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // One JSON line for each of the two inputs, then a summary line.
    ASSERT_EQ(outcome.lines.size(), 3);
    // Keyed by file name, so the test does not depend on which input is reported first.
    QMap<QString, QJsonObject> files;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(outcome.lines[i].toUtf8()).object();
        files[QFileInfo(object["input"].toString()).fileName()] = object;
    }
    EXPECT_EQ(files["photo.jpg"]["status"].toString(), "repacked");
    // A repacked JPEG is not encoded again, so there is no quality to report for it.
    EXPECT_TRUE(files["photo.jpg"]["quality"].isNull());
    EXPECT_EQ(files["scan.png"]["status"].toString(), "converted");
    EXPECT_EQ(QJsonDocument::fromJson(outcome.lines[2].toUtf8()).object()["repacked"].toInt(), 1);
    const Bytes packed = readFile(out + "/photo.jxl");
    // Unpacking in the test process confirms the stored JPEG without relying on the repack
    // subcommand.
    EXPECT_EQ(unpackJpegFromJxl(packed), jpeg);
    EXPECT_FALSE(jxlHoldsJpeg(readFile(out + "/scan.jxl")));

    // Without --json the saving is told in a line of its own.
    const test::CliOutcome told = run({"batch", "--out", path("out2"), "--format", "jxl", "--lossless-jpeg", path("in/photo.jpg")});
    ASSERT_EQ(told.exitCode, 0) << told.errors.toStdString();
    ASSERT_FALSE(told.lines.isEmpty());
    EXPECT_TRUE(told.lines[0].startsWith("Repacked 1 JPEG files without loss: ")) << told.lines[0].toStdString();
    // A resize changes the picture: the JPEG is encoded instead, and the flag needs JPEG XL.
    const test::CliOutcome resized = run({"batch", "--out", path("out3"), "--format", "jxl", "--lossless-jpeg", "--json",
                                          "--resize", "exact", "--x", "100", "--y", "75", path("in/photo.jpg")});
    ASSERT_EQ(resized.exitCode, 0) << resized.errors.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(resized.lines[0].toUtf8()).object()["status"].toString(), "converted");
    // No --format jxl is given here, and the flag without it counts as a usage error.
    EXPECT_EQ(run({"batch", "--out", path("out4"), "--lossless-jpeg", path("in/photo.jpg")}).exitCode, 2);
}

} // namespace
} // namespace vistrel

// Camera photos through vistrel-cli: batch and probe outputs upright with their profile and
// EXIF (checked with exiftool, as a standard viewer reads them), --keep-meta and --srgb, and
// damaged input reported on stderr without changing the exit status.
#include "core/jpeg_codec.h"
#include "core/photo_metadata.h"
#include "core/picture_file.h"
#include "icc_profiles.h"
#include "oriented_photos.h"
#include "picture_makers.h"

#include <QDir>

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Drives vistrel-cli with synthetic camera JPEGs and checks the outputs by decoding them and by
// reading their tags through exiftool. Inputs are written under in and results under out, in a
// temporary folder that also holds the configuration and program folders given to the command.
// SetUp skips every test of the fixture when exiftool is absent, including those that never call
// it. The tests cover orientation, profile and EXIF handling, size accounting and the warnings for
// damaged data.
constexpr char kExiftool[] = "/usr/bin/exiftool";

// Makes the parent folder too, which is how the in folder comes to exist; SetUp creates only out.
void writeAll(const QString& path, const Bytes& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// exiftool's numeric reading of the tags, one object per file, keyed by file name.
std::map<QString, QJsonObject> exiftool(const QStringList& files) {
    // With -n exiftool gives numbers, such as 6 for an orientation and decimal degrees for a
    // latitude, instead of descriptive text. Its JSON leaves out a tag that the file lacks, so the
    // tests can use contains to ask whether a tag is present.
    std::vector<QByteArray> arguments{"-n", "-j", "-Orientation", "-ImageWidth", "-ImageHeight", "-ExifImageWidth",
                                      "-ExifImageHeight", "-Make", "-GPSLatitude", "-ProfileDescription", "-ThumbnailLength"};
    for (const QString& file : files)
        arguments.push_back(QFile::encodeName(file));
    const test::CliOutcome run = test::runProgram(kExiftool, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    std::map<QString, QJsonObject> tags;
    for (const QJsonValue& value : QJsonDocument::fromJson(run.output).array()) {
        const QJsonObject object = value.toObject();
        // The folder is dropped from the key, so files passed in one call need different names or
        // the later one replaces the earlier.
        tags[QFileInfo(object.value("SourceFile").toString()).fileName()] = object;
    }
    return tags;
}

class PhotoCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        if (!QFileInfo::exists(kExiftool))
            GTEST_SKIP() << "exiftool is not installed";
    }
    QString out() const { return dir_.filePath("out"); }
    QString in(const QString& name) const { return dir_.filePath("in/" + name); }
    // The program folder is where the damaged input test looks for error.log, so the variable
    // keeps that log inside the temporary folder.
    test::CliOutcome run(const QStringList& arguments) {
        return test::runCli(arguments, {{QStringLiteral("VISTREL_PROGRAM_DIR"), dir_.filePath("program")},
                                        {QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath("config")}});
    }

    QTemporaryDir dir_;
};

TEST_F(PhotoCliTest, BatchOfCameraPhotosComesOutUprightWithProfileAndExif) {
    QDir().mkpath(dir_.filePath("program"));
    QStringList inputs;
    // EXIF defines the orientations 1 to 8. The lists start at 0, so the photo with orientation n
    // is at index n - 1.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        inputs << in(QStringLiteral("camera%1.jpg").arg(orientation));
        writeAll(inputs.back(), test::cameraJpeg({orientation, test::adobeLikeProfile(), true, true}));
    }
    // The fixtures are what cameras write: sideways where the tag says so, with a thumbnail
    // (put in by exiftool).
    const QString thumbnail = in("thumbnail.jpg");
    writeAll(thumbnail, encodeJpeg(test::makeGradientPicture(16, 12), {80, false}));
    for (const QString& input : inputs) {
        const test::CliOutcome put = test::runProgram(
            kExiftool, {"-q", "-overwrite_original", "-ThumbnailImage<=" + QFile::encodeName(thumbnail), QFile::encodeName(input)});
        ASSERT_EQ(put.exitCode, 0) << put.errors.toStdString();
    }
    const auto before = exiftool(inputs);
    // These checks guard the ones below: a missing thumbnail or an upright picture in the output
    // proves something only if the input had a thumbnail and was stored sideways, here 32 wide.
    ASSERT_TRUE(before.at("camera6.jpg").contains("ThumbnailLength"));
    ASSERT_EQ(before.at("camera6.jpg").value("Orientation").toInt(), 6);
    ASSERT_EQ(before.at("camera6.jpg").value("ImageWidth").toInt(), 32);

    const test::CliOutcome outcome = run(QStringList{"batch", "--out", out(), "--quality", "95"} + inputs);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    QStringList outputs;
    for (int orientation = 1; orientation <= 8; ++orientation)
        outputs << out() + QStringLiteral("/camera%1.jpg").arg(orientation);
    const auto tags = exiftool(outputs);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QJsonObject t = tags.at(QStringLiteral("camera%1.jpg").arg(orientation));
        // The tag must be reset together with the turning of the pixels. If camera6.jpg came out
        // 48x32 but still said 6, a viewer would turn it a second time.
        EXPECT_EQ(t.value("Orientation").toInt(), 1);
        EXPECT_EQ(t.value("ImageWidth").toInt(), 48);
        EXPECT_EQ(t.value("ImageHeight").toInt(), 32);
        // EXIF carries its own copy of the dimensions, which has to follow the turned picture and
        // not the stored one.
        EXPECT_EQ(t.value("ExifImageWidth").toInt(), 48);
        EXPECT_EQ(t.value("ExifImageHeight").toInt(), 32);
        EXPECT_EQ(t.value("Make").toString(), "Camera maker");
        EXPECT_EQ(t.value("ProfileDescription").toString(), "RGB built-in");
        // The position is 60 degrees, 8 minutes and 48.14 seconds: 60 + 0.133333 + 0.013372, about
        // 60.146706 in decimal degrees.
        EXPECT_NEAR(t.value("GPSLatitude").toDouble(), 60 + 8 / 60.0 + 48.14 / 3600, 1e-6);
        // A thumbnail copied from the input would still show the picture as it was before turning.
        EXPECT_FALSE(t.contains("ThumbnailLength"));
        const Picture picture = decodeJpeg(readFile(outputs[orientation - 1]));
        // JPEG is lossy, so the colours are held to a bound instead of being compared for
        // equality.
        EXPECT_LE(test::blockCentreDifference(test::uprightBlocks(), picture), 14);
    }

    // Without the GPS position: everything else stays (a folder of its own, so nothing is
    // written over).
    const QString noGpsFolder = dir_.filePath("out-no-gps");
    QDir().mkpath(noGpsFolder);
    const test::CliOutcome noGps =
        run(QStringList{"batch", "--out", noGpsFolder, "--keep-meta", "no-gps", inputs[5]});
    ASSERT_EQ(noGps.exitCode, 0) << noGps.errors.toStdString();
    const QJsonObject t = exiftool({noGpsFolder + "/camera6.jpg"}).at("camera6.jpg");
    EXPECT_FALSE(t.contains("GPSLatitude"));
    EXPECT_EQ(t.value("Make").toString(), "Camera maker");
    EXPECT_EQ(t.value("ProfileDescription").toString(), "RGB built-in");
}

TEST_F(PhotoCliTest, ProbeKeepsWhatKeepMetaSaysAndSrgbDropsTheProfile) {
    const QString photo = in("phone.jpg");
    writeAll(photo, test::cameraJpeg({8, test::adobeLikeProfile(), true, false}));
    // The two flags say whether the outputs are expected to carry the EXIF data and the colour
    // profile.
    struct Case {
        QStringList options;
        bool exif, profile;
    };
    // Without options both are kept. --srgb takes away only the profile, while --keep-meta profile
    // takes away only the EXIF data.
    const Case cases[] = {
        {{}, true, true},
        {{"--keep-meta", "profile"}, false, true},
        {{"--keep-meta", "none"}, false, false},
        {{"--srgb"}, true, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // A name for each case keeps its files apart from those of the others.
        const QString name = QStringLiteral("probe%1").arg(index++);
        const QString jpeg = out() + "/" + name + ".jpg";
        const QString png = out() + "/" + name + ".png";
        const test::CliOutcome outcome =
            run(QStringList{"probe", photo, "--jpeg", jpeg, "--export-png", png} + c.options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // Orientation 8 is a quarter turn, so 48x32 is the size after turning, not the stored one.
        EXPECT_TRUE(outcome.lines.contains("size: 48x32")) << outcome.lines.join('|').toStdString();
        // The readout counts the whole file written.
        EXPECT_TRUE(outcome.lines.contains(QStringLiteral("bytes: %1").arg(QFileInfo(jpeg).size())));
        const auto tags = exiftool({jpeg, png});
        EXPECT_EQ(tags.at(name + ".jpg").contains("Make"), c.exif);
        EXPECT_EQ(tags.at(name + ".jpg").contains("ProfileDescription"), c.profile);
        EXPECT_EQ(tags.at(name + ".png").contains("ProfileDescription"), c.profile);
    }
    // A size goal counts the metadata: a profile of about 80 KB and 90 KB in all.
    const QString profiled = in("profiled.jpg");
    // One JPEG segment holds less than 64 KB, so a profile of this size has to be split over more
    // than one.
    writeAll(profiled, test::cameraJpeg({1, test::adobeLikeProfile(40000), false, false}));
    const QString fitted = out() + "/fitted.jpg";
    const test::CliOutcome fit = run({"probe", profiled, "--max-size", "90", "--jpeg", fitted});
    ASSERT_EQ(fit.exitCode, 0) << fit.errors.toStdString();
    EXPECT_TRUE(fit.errors.isEmpty()) << fit.errors.toStdString(); // the goal was reached
    // The goal is in units of 1024 bytes, so 90 means 92160. With more than 80000 bytes taken by
    // the profile, roughly 12000 are left for the picture itself.
    EXPECT_LE(QFileInfo(fitted).size(), 90 * 1024);
    // The lower bound shows that the goal was met with the profile still in the file, not by
    // dropping it.
    EXPECT_GT(QFileInfo(fitted).size(), 80000);

    const test::CliOutcome wrong = run({"probe", photo, "--keep-meta", "some"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.errors.contains("--keep-meta")) << wrong.errors.toStdString();
}

TEST_F(PhotoCliTest, DamagedInputWarnsAndKeepsTheExitStatus) {
    QDir().mkpath(dir_.filePath("program"));
    const Bytes whole = encodeJpeg(test::makePhotoLikePicture(64, 48, 9), {85, false});
    const QString cut = in("cut.jpg");
    // Keeps the first half of the bytes, so the start of the file is intact and the picture data
    // breaks off.
    writeAll(cut, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    const QString warning = QString::fromLatin1(metadata_texts::kDamagedJpeg);

    const test::CliOutcome decoded = run({"decode", cut, out() + "/cut.bmp"});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_TRUE(decoded.errors.contains("warning: " + cut + ": " + warning)) << decoded.errors.toStdString();
    EXPECT_TRUE(QFileInfo(out() + "/cut.bmp").isFile());

    const test::CliOutcome probed = run({"probe", cut});
    EXPECT_EQ(probed.exitCode, 0);
    EXPECT_TRUE(probed.errors.contains(warning));

    const test::CliOutcome batched = run({"batch", "--out", out(), cut});
    EXPECT_EQ(batched.exitCode, 0) << batched.errors.toStdString();
    EXPECT_TRUE(QFileInfo(out() + "/cut.jpg").isFile());
    const QString line = "[WARNING][DAMAGED PICTURE DATA]" + cut;
    EXPECT_TRUE(batched.errors.contains(line)) << batched.errors.toStdString();
    QFile log(dir_.filePath("program/error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The decode and probe runs above used the same program folder, so an exact match also shows
    // that they logged nothing: the log holds the one batch line, ended by CR LF.
    EXPECT_EQ(log.readAll(), line.toUtf8() + "\r\n");
}

TEST_F(PhotoCliTest, GraphSizesCountTheMetadataTheOutputsCarry) {
    // A profile of about 80 KB: every point of the graph moves up by its segments.
    const QString photo = in("profiled.jpg");
    const Bytes file = test::cameraJpeg({1, test::adobeLikeProfile(40000), false, false});
    writeAll(photo, file);
    // The orientation is 1, so the decoded picture is already upright and needs no turning before
    // it is encoded for the expected sizes.
    const Picture upright = decodeJpeg(file);
    const PhotoMetadata kept =
        metadataForOutput(readJpegMetadata(file), MetaKeep::All, upright.width(), upright.height());
    QStringList expected;
    // Gives 101 lines such as "007|85". Quality 0 is encoded as 1, so the first two sizes agree.
    // Metadata is added before the division, which drops the remainder: 80500 + 1500 bytes give
    // 82000 / 1024 = 80, whereas dividing each part first would give 78 + 1 = 79.
    for (int q = 0; q <= 100; ++q)
        expected << QStringLiteral("%1|%2").arg(q, 3, 10, QLatin1Char('0'))
                        .arg((std::int64_t(encodeJpeg(upright, {std::max(q, 1), false}).size()) + jpegMetadataBytes(kept)) / 1024);
    const test::CliOutcome outcome = run({"graph", photo});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.lines, expected);
    // Makes sure the metadata is big enough to shift the whole graph; with a tiny profile the
    // lines could match even if it were not counted.
    EXPECT_GT(jpegMetadataBytes(kept), 80000);
}

TEST_F(PhotoCliTest, EverySubcommandSeesTheUprightPicture) {
    const QString photo = in("turned.jpg");
    writeAll(photo, test::cameraJpeg({6, {}, false, false}));
    const test::CliOutcome decoded = run({"decode", photo, out() + "/turned.bmp"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors.toStdString();
    // The blocks are compared at their places in the upright picture, so a decode that ignored
    // orientation 6 would put colours in the wrong spots.
    EXPECT_LE(test::blockCentreDifference(test::uprightBlocks(), loadPicture(out() + "/turned.bmp")), 14);
    const test::CliOutcome resized = run({"resize", "24", "16", photo, out() + "/half.bmp"});
    ASSERT_EQ(resized.exitCode, 0) << resized.errors.toStdString();
    EXPECT_EQ(loadPicture(out() + "/half.bmp").width(), 24);
}

} // namespace
} // namespace vistrel

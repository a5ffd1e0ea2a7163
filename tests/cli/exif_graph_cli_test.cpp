// vistrel-cli exif and graph: the printed sections against the libraries' own results.
#include "core/jpeg_codec.h"
#include "core/bmp_writer.h"
#include "core/codec_texts.h"
#include "core/picture_file.h"
#include "exif_fixtures.h"
#include "reference_jpeg.h"
#include "support/picture_makers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Checks what the exif and graph subcommands print, as text and as JSON. The exif tests feed in a
// JPEG whose EXIF block is built by hand, so the expected lines, offsets and coordinates can be
// worked out on paper. The graph tests compare the size printed for each JPEG quality from 0 to
// 100 with a reference encoder's size for the same picture. Input files go into one temporary
// folder, while a second, empty one serves as the program's configuration folder.
class ExifGraphCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid() && config_.isValid()); }
    // Returns the full path for use as an argument. The name need not fit the bytes, which one
    // test relies on.
    QString put(const QString& name, const Bytes& bytes) {
        writeFileAtomically(dir_.filePath(name), bytes);
        return dir_.filePath(name);
    }
    // A fixed locale and an empty configuration folder keep the language and settings of the user
    // who runs the tests out of the output.
    test::CliOutcome run(const QStringList& arguments) {
        return test::runCli(arguments, {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                                        {QStringLiteral("XDG_CONFIG_HOME"), config_.path()}});
    }

    QTemporaryDir dir_;
    QTemporaryDir config_; // no stored settings: the map's default base address
};

Bytes southWestPhoto() {
    // The order of the entries fixes the offsets that the tests expect. A directory takes 2 + 12
    // bytes per entry + 4, so IFD0 with 4 entries runs from 8 to 62. "Phone" with its ending zero
    // takes 6 bytes, up to 68, while "P1" fits inside its entry. The GPS directory then takes 54
    // bytes and two values of 24, which puts the EXIF directory at 170. Another tag or a longer
    // text moves these numbers.
    test::TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone").ascii(0x0110, "P1");
    test::TiffDirectory& gps = ifd0.sub(0x8825);
    gps.ascii(0x0001, "S").rationals(0x0002, {{33, 1}, {51, 1}, {54, 1}});
    // The minutes are a fraction and the seconds zero: 2330/100 is 23.3 minutes, which must be
    // printed as 23 minutes 18 seconds.
    gps.ascii(0x0003, "W").rationals(0x0004, {{58, 1}, {2330, 100}, {0, 1}});
    ifd0.sub(0x8769).undefined(0x9000, "0232").shorts(0x9209, {0});
    return test::jpegWithExif(ifd0.tiff());
}

TEST_F(ExifGraphCliTest, ExifPrintsTextGpsMapAndSummary) {
    const QString file = put(QStringLiteral("RIO.JPG"), southWestPhoto());
    const test::CliOutcome out = run({QStringLiteral("exif"), file});
    ASSERT_EQ(out.exitCode, 0) << out.errors.toStdString();
    // IFD0 (4 entries) at 8, "Phone" at 62, the GPS directory at 68, the EXIF one at 170.
    const QStringList expectedStart = {
        QStringLiteral("has-exif: yes"),
        QStringLiteral("version: 0232"),
        QStringLiteral("[text]"),
        QStringLiteral("Make = Phone"),
        QStringLiteral("Model = P1"),
        QStringLiteral("GPSInfo = 68"),
        QStringLiteral("GPSLatitude Ref = S"),
        QStringLiteral("GPSLatitude = 33 Degrees 51 Minutes 54 Seconds"),
        QStringLiteral("GPSLongitude Ref = W"),
        QStringLiteral("GPSLongitude = 58 Degrees 23 Minutes 18 Seconds"),
        QStringLiteral("Exif Offset = 170"),
        QStringLiteral("Exif Version = 0232"),
        QStringLiteral("Flash = 0"),
        QStringLiteral("[gps]"),
        QStringLiteral("GPSInfo = 68"),
        QStringLiteral("GPSLatitude Ref = S"),
        QStringLiteral("GPSLatitude = 33 Degrees 51 Minutes 54 Seconds"),
        QStringLiteral("GPSLongitude Ref = W"),
        QStringLiteral("GPSLongitude = 58 Degrees 23 Minutes 18 Seconds"),
        QStringLiteral("latitude: 33+51+54+"),
        QStringLiteral("longitude: 58+23+18"),
        QStringLiteral("map: https://maps.google.com/maps?q=-33+51+54+-58+23+18"),
        QStringLiteral("[summary]"),
        QStringLiteral("File Name: RIO.JPG"),
    };
    // Only the first 24 lines and the last two are pinned; the summary lines between them may
    // change without failing this test.
    ASSERT_GE(out.lines.size(), expectedStart.size());
    EXPECT_EQ(out.lines.mid(0, expectedStart.size()), expectedStart);
    // The summary ends with the flash and the position in signed decimal degrees.
    EXPECT_EQ(
        out.lines.mid(out.lines.size() - 2),
        (QStringList{QStringLiteral("Flash: No"), QStringLiteral("GPS Position: -33.865000, -58.388333")}));
}

TEST_F(ExifGraphCliTest, JsonGivesPositionsAndPointsAsNumbers) {
    const QString file = put(QStringLiteral("RIO.JPG"), southWestPhoto());
    const test::CliOutcome exif = run({QStringLiteral("exif"), QStringLiteral("--json"), file});
    ASSERT_EQ(exif.exitCode, 0) << exif.errors.toStdString();
    ASSERT_EQ(exif.lines.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(exif.lines[0].toUtf8()).object();
    EXPECT_TRUE(object["has_exif"].toBool());
    // South and west make the whole value negative, not just the degrees: -(33 + 0.85 + 0.015) is
    // -33.865.
    EXPECT_NEAR(object["latitude"].toDouble(), -(33 + 51 / 60.0 + 54 / 3600.0), 1e-9);
    EXPECT_NEAR(object["longitude"].toDouble(), -(58 + 23 / 60.0 + 18 / 3600.0), 1e-9);
    const QJsonArray text = object["text"].toArray();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text[0].toObject()["tag"].toString(), "Make");
    EXPECT_EQ(text[0].toObject()["value"].toString(), "Phone");
    // Flash is searched for by name, so its place in the list does not matter. Its value must be a
    // JSON number, not a text such as "0".
    bool flashIsNumber = false;
    for (const QJsonValue& entry : text)
        flashIsNumber = flashIsNumber || (entry.toObject()["tag"] == "Flash" && entry.toObject()["value"].isDouble());
    EXPECT_TRUE(flashIsNumber);

    const Picture picture = test::makePhotoLikePicture(40, 30);
    const QString bmp = dir_.filePath(QStringLiteral("g.bmp"));
    writeBmpFile(bmp, picture);
    const test::CliOutcome graph = run({QStringLiteral("graph"), QStringLiteral("--json"), bmp});
    ASSERT_EQ(graph.exitCode, 0) << graph.errors.toStdString();
    // With no output, value(0) gives an empty string, which parses to an empty object, so the
    // count below fails instead of an index going out of range.
    const QJsonArray points = QJsonDocument::fromJson(graph.lines.value(0).toUtf8()).object()["points"].toArray();
    ASSERT_EQ(points.size(), 101);
    for (int q = 0; q <= 100; ++q) {
        EXPECT_EQ(points[q].toObject()["quality"].toInt(), q);
        // Whole kilobytes, rounded down: 2047 bytes count as 1.
        EXPECT_EQ(points[q].toObject()["kb"].toInteger(), test::referenceJpegSize(picture, q) / 1024);
    }
}

TEST_F(ExifGraphCliTest, ExifOfFilesWithoutExifAndOfMissingFiles) {
    // The bytes are the JPEG with full EXIF data, yet under a .png name the expected answer is
    // "no", with exit code 0 and a map address that has no position.
    const QString png = put(QStringLiteral("photo.png"), southWestPhoto());
    const test::CliOutcome noExif = run({QStringLiteral("exif"), png});
    ASSERT_EQ(noExif.exitCode, 0);
    EXPECT_EQ(noExif.lines.value(0), QStringLiteral("has-exif: no"));
    EXPECT_TRUE(noExif.lines.contains(QStringLiteral("map: https://maps.google.com/maps?q=")));

    const test::CliOutcome missing = run({QStringLiteral("exif"), dir_.filePath(QStringLiteral("gone.jpg"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.errors.isEmpty());
    // A failed run must leave standard output empty, so that a script does not take half a report
    // for a result.
    EXPECT_TRUE(missing.lines.isEmpty());
}

TEST_F(ExifGraphCliTest, GraphPrintsTheSortedLinesOfLibjpegSizes) {
    const Picture picture = test::makePhotoLikePicture(80, 60);
    const QString file = dir_.filePath(QStringLiteral("photo.bmp"));
    writeBmpFile(file, picture);
    QStringList expected;
    // The quality is padded to three digits, as in "007|1", so that sorting the lines as text also
    // sorts them by number.
    for (int q = 0; q <= 100; ++q)
        expected << QStringLiteral("%1|%2").arg(q, 3, 10, QLatin1Char('0')).arg(test::referenceJpegSize(picture, q) / 1024);
    // The lines must not depend on how the work is shared out. With 7 threads the 101 qualities do
    // not divide evenly: 14 each leaves 3 over.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--threads"), QStringLiteral("1")},
                                     QStringList{QStringLiteral("--threads"), QStringLiteral("7")}}) {
        const test::CliOutcome out = run(QStringList{QStringLiteral("graph"), file} + extra);
        ASSERT_EQ(out.exitCode, 0) << out.errors.toStdString();
        EXPECT_EQ(out.lines, expected) << extra.join(' ').toStdString();
    }
}

TEST_F(ExifGraphCliTest, GraphRefusesBadThreadsAndBadPictures) {
    // A picture that loads, so the exit code 2 below comes from the thread count alone.
    const QString file = put(QStringLiteral("photo.jpg"), test::plainJpeg());
    EXPECT_EQ(run({QStringLiteral("graph"), file, QStringLiteral("--threads"), QStringLiteral("0")}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("graph"), file, QStringLiteral("--threads"), QStringLiteral("x")}).exitCode, 2);
    // Just the six signature bytes: enough to be taken for a GIF, with nothing behind them to
    // decode.
    const test::CliOutcome broken = run({QStringLiteral("graph"), put(QStringLiteral("a.gif"), Bytes{'G', 'I', 'F', '8', '9', 'a'})});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.lines.isEmpty());
    EXPECT_TRUE(broken.errors.startsWith(QLatin1String(codec_texts::kGifErrorPrefix))) << broken.errors.toStdString();
}

} // namespace
} // namespace vistrel

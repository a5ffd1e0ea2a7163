// vistrel-cli score: the printed figures against the library's own, and the failures.
#include "core/jpeg_codec.h"
#include "core/png_codec.h"
#include "core/safe_file.h"
#include "core/ssim.h"
#include "core/ssimulacra2.h"
#include "support/picture_makers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Runs the score command as a separate process and holds what it prints against the library's own
// functions. Setup makes one photo-like picture, saves it losslessly as PNG and lossily as a JPEG
// at quality 60, and keeps the JPEG's bytes, so a test can decode exactly what the program will
// read. The success test derives its expected figures from that decoded picture, while the failure
// test goes through a table of bad inputs. Both start the program through run, which fixes the
// locale so that the texts do not depend on the machine.
class ScoreCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        photo_ = test::makePhotoLikePicture(203, 151, 4);
        jpeg_ =
            encodeJpeg(photo_, JpegEncodeSettings{60, JpegEncoding(false, false, ChromaSubsampling::S420)});
        original_ = put(QStringLiteral("photo.png"), encodePng(photo_));
        distorted_ = put(QStringLiteral("photo q60.jpg"), jpeg_);
    }
    QString put(const QString& name, const Bytes& bytes) {
        writeFileAtomically(dir_.filePath(name), bytes);
        return dir_.filePath(name);
    }
    static test::CliOutcome run(const QStringList& arguments) {
        return test::runCli(arguments, {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}});
    }

    QTemporaryDir dir_;
    Picture photo_;
    Bytes jpeg_;
    QString original_, distorted_;
};

// A PNG against a JPEG of it: two kinds, the figures the library gives for the decoded pair.
TEST_F(ScoreCliTest, PrintsTheScoreAndTheSsimOfTwoPictures) {
    // Decoding the kept bytes gives the pixels of the file on disk, since put wrote the same
    // bytes.
    const Picture decoded = decodeJpeg(jpeg_);
    const double score = ssimulacra2(photo_, decoded);
    const double ssim = structuralSimilarity(photo_, decoded);
    // Makes sure the JPEG loss is visible in the score; otherwise a program that printed a perfect
    // score for any pair could pass.
    ASSERT_LT(score, 95.0);

    const test::CliOutcome out = run({QStringLiteral("score"), original_, distorted_});
    ASSERT_EQ(out.exitCode, 0) << out.errors.toStdString();
    // The plain output is rounded, to two decimals for the first figure and four for the second,
    // and the comparison also fixes the order of the lines.
    EXPECT_EQ(out.lines, QStringList({QStringLiteral("ssimulacra2: ") + QString::number(score, 'f', 2),
                                      QStringLiteral("ssim: ") + QString::number(ssim, 'f', 4)}));
    EXPECT_TRUE(out.errors.isEmpty()) << out.errors.toStdString();

    // One thread here and no thread option above: both runs must agree with the same library
    // figures.
    const test::CliOutcome json = run({QStringLiteral("score"), QStringLiteral("--json"), original_,
                                       distorted_, QStringLiteral("--threads"), QStringLiteral("1")});
    ASSERT_EQ(json.exitCode, 0) << json.errors.toStdString();
    ASSERT_EQ(json.lines.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(json.lines[0].toUtf8()).object();
    // JSON carries the figure unrounded. A missing or non-numeric field reads as -1 and so does
    // not pass as a zero score.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("ssimulacra2")).toDouble(-1), score);
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("ssim")).toDouble(-1), ssim);
    EXPECT_EQ(object.value(QStringLiteral("width")).toInt(), photo_.width());
    EXPECT_EQ(object.value(QStringLiteral("height")).toInt(), photo_.height());

    // A file against itself must reach the top of both scales exactly, with no rounding loss such
    // as 99.99.
    const test::CliOutcome same = run({QStringLiteral("score"), original_, original_});
    ASSERT_EQ(same.exitCode, 0) << same.errors.toStdString();
    EXPECT_EQ(same.lines,
              QStringList({QStringLiteral("ssimulacra2: 100.00"), QStringLiteral("ssim: 1.0000")}));
}

TEST_F(ScoreCliTest, FailsClearlyForPicturesItCannotCompare) {
    // One column more than the original's 203, the smallest difference in width.
    const QString wider =
        put(QStringLiteral("wider.png"), encodePng(test::makePhotoLikePicture(204, 151, 4)));
    // One pixel under the 8 x 8 minimum on each side. The table passes it twice, so the sizes
    // match and only the minimum can refuse it.
    const QString tiny = put(QStringLiteral("tiny.png"), encodePng(test::makeSolidPicture(7, 7, 1, 2, 3)));
    const QString text = put(QStringLiteral("notes.png"), Bytes{'h', 'e', 'l', 'l', 'o'});
    const QString missing = dir_.filePath(QStringLiteral("gone.png"));
    // Exit code 1 stands for pictures that cannot be compared, 2 for a wrong command line. Each
    // text in inMessage must appear in the errors; an empty list asks only for some message.
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        QStringList inMessage;
    };
    const Case cases[] = {
        {"different sizes",
         {original_, wider},
         1,
         {QStringLiteral("203 x 151"), QStringLiteral("204 x 151"), wider}},
        {"too small", {tiny, tiny}, 1, {QStringLiteral("8 x 8")}},
        {"not a picture", {original_, text}, 1, {text}},
        {"no such file", {missing, original_}, 1, {missing}},
        {"one picture only", {original_}, 2, {QStringLiteral("DISTORTED")}},
        {"three pictures", {original_, original_, original_}, 2, {}},
        {"threads not a number",
         {original_, distorted_, QStringLiteral("--threads"), QStringLiteral("many")},
         2,
         {}},
        {"threads out of range",
         {original_, distorted_, QStringLiteral("--threads"), QStringLiteral("-1")},
         2,
         {QStringLiteral("--threads")}},
    };
    for (const Case& c : cases) {
        const test::CliOutcome out = run(QStringList{QStringLiteral("score")} + c.arguments);
        EXPECT_EQ(out.exitCode, c.exitCode) << c.what << ": " << out.errors.toStdString();
        // A failed run prints no figures, so a caller reading standard output cannot mistake a
        // partial result for a score.
        EXPECT_TRUE(out.lines.isEmpty()) << c.what;
        EXPECT_FALSE(out.errors.trimmed().isEmpty()) << c.what;
        for (const QString& part : c.inMessage)
            EXPECT_TRUE(out.errors.contains(part)) << c.what << ": " << out.errors.toStdString();
    }
}

} // namespace
} // namespace vistrel

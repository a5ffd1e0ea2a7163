// vistrel-cli effect and resize: one effect or the resampling resize on a file, written as BMP.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/safe_file.h"
#include "imaging/effect_table.h"
#include "imaging/resize.h"
#include "imaging/sharp_resize.h"
#include "support/picture_makers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Runs the program on a small BMP in a temporary folder and compares the file it writes with the
// same work done through the library's own functions. SetUp writes the input before each test, and
// the tests read the output back as a picture, so pixels and size are compared rather than file
// bytes. The failing runs are told apart by exit code: 2 for a command line that makes no sense, 1
// for an input that cannot be loaded.
class EffectResizeCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        writeBmpFile(path("in.bmp"), input_);
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    test::CliOutcome run(const QStringList& arguments) { return test::runCli(arguments); }

    QTemporaryDir dir_;
    // The sides differ, so a quarter turn shows in the size as well: 23 x 17 becomes 17 x 23. It
    // is const because each test copies it before changing it.
    const Picture input_ = test::makePhotoLikePicture(23, 17, 3);
};

TEST_F(EffectResizeCliTest, EffectWritesTheTableEffectOfTheLoadedPicture) {
    struct Case {
        QStringList arguments; // NAME [AMOUNT]
        EffectId id;
        // What the library call gets. Where the command line gives no amount, this must equal what
        // the program falls back on.
        int amount;
    };
    const Case cases[] = {
        {{"invert"}, EffectId::InvertColours, 0},
        {{"contrast", "100"}, EffectId::Contrast, 100},
        {{"trace"}, EffectId::Trace, 1}, // the slider's start value
        {{"saturate", "0"}, EffectId::Saturate, 0},
        {{"rotate-cw"}, EffectId::RotateClockwise, 0}, // turned size
        {{"fake-hdr"}, EffectId::FakeHdr, 0},
        {{"solarize", "100"}, EffectId::Solarize, 100}, // the scratch result
        {{"posterize", "60"}, EffectId::Posterize, 60},
    };
    for (const Case& c : cases) {
        const QString name = c.arguments.first();
        SCOPED_TRACE(name.toStdString());
        // Without this, a run that exits with 0 but writes nothing would be compared with the
        // picture of the previous case.
        QFile::remove(path("out.bmp"));
        const test::CliOutcome result =
            run(QStringList{"effect"} + c.arguments + QStringList{path("in.bmp"), path("out.bmp")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        Picture expected = input_;
        Picture scratch;
        // The effect works on the copy in place, except for the AmountIntoScratch kind, whose
        // result is taken from scratch below.
        applyEffect(c.id, expected, c.amount, scratch);
        if (effectInfo(c.id).kind == EffectKind::AmountIntoScratch)
            expected = scratch;
        EXPECT_EQ(loadPicture(path("out.bmp")), expected);
    }
}

TEST_F(EffectResizeCliTest, ResizeWritesTheResampledPicture) {
    // 5 x 40 shrinks one side while it enlarges the other, 23 x 17 keeps the size and 1 x 1 is the
    // smallest result. Each size differs from the one before it, so a picture left over from the
    // previous run cannot match.
    for (auto [width, height] : {std::pair{5, 40}, {23, 17}, {1, 1}}) {
        const test::CliOutcome result =
            run({"resize", QString::number(width), QString::number(height), path("in.bmp"), path("out.bmp")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        Picture expected = input_;
        resizeTo(expected, width, height);
        EXPECT_EQ(loadPicture(path("out.bmp")), expected) << width << "x" << height;
    }
    // --resample chooses the filter; bilinear is the default above.
    for (auto [width, height] : {std::pair{5, 40}, {23, 17}}) {
        const test::CliOutcome result = run({"resize", QString::number(width), QString::number(height), path("in.bmp"),
                                             path("out.bmp"), "--resample", "sharp"});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(loadPicture(path("out.bmp")), resampleSharp(input_, width, height)) << width << "x" << height;
    }
    // A JPEG input is decoded at the DCT scale for the reduction, then filtered.
    const Picture photo = test::makePhotoLikePicture(400, 300, 8);
    writeFileAtomically(path("in.jpg"), encodeJpeg(photo, {95, false}));
    const test::CliOutcome result =
        run({"resize", "50", "37", path("in.jpg"), path("out.bmp"), "--resample", "sharp"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    Picture scaled;
    decodeJpeg(readFile(path("in.jpg")), scaled, nullptr, {}, nullptr, nullptr, jpegScaleFor(400, 300, 50, 37));
    // A quarter of 400, still twice the 50 asked for, so the filter has work left. The expected
    // picture uses jpegScaleFor too; without this fixed number a changed choice of scale could go
    // unnoticed.
    ASSERT_EQ(scaled.width(), 100);
    EXPECT_EQ(loadPicture(path("out.bmp")), resampleSharp(scaled, 50, 37));
}

TEST_F(EffectResizeCliTest, WrongCommandLinesAreUsageErrorsAndWriteNothing) {
    const QString in = path("in.bmp");
    const QString out = path("out.bmp");
    // The input exists and loads, so exit code 2 can only come from the arguments.
    const QStringList cases[] = {
        {"effect", "sharpen", in, out},     // unknown effect
        {"effect", "Invert", in, out},      // names are lower case
        {"effect", "invert", "5", in, out}, // takes no amount
        {"effect", "trace", "6", in, out},  // above the slider's maximum
        {"effect", "contrast", "-1", in, out},
        {"effect", "contrast", "much", in, out},
        {"effect", "contrast", in},
        {"resize", "0", "5", in, out},
        {"resize", "5", "wide", in, out},
        {"resize", "5", "5", in},
        {"resize", "5", "5", in, out, "--resample", "lanczos"},
        {"resize", "5", "5", in, out, "--resample"},
    };
    for (const QStringList& arguments : cases) {
        const test::CliOutcome result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.errors.contains("usage: vistrel-cli")) << result.errors.toStdString();
        // Nothing here creates the output, so it needs no removal between cases; one stray write
        // would fail the later cases too.
        EXPECT_FALSE(QFile::exists(out)) << arguments.join(' ').toStdString();
    }
}

TEST_F(EffectResizeCliTest, UnreadableInputFailsWithTheLoadMessage) {
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    // Closing flushes the buffered text, which the child process could otherwise miss.
    text.close();
    // Both command lines are well formed: one names a file that is no picture, the other a file
    // that does not exist. Hence exit code 1 and not 2.
    for (const QStringList& arguments :
         {QStringList{"effect", "invert", path("notes.txt"), path("out.bmp")},
          QStringList{"resize", "4", "4", path("missing.bmp"), path("out.bmp")}}) {
        const test::CliOutcome result = run(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_FALSE(result.errors.isEmpty());
        EXPECT_FALSE(QFile::exists(path("out.bmp")));
    }
}

} // namespace
} // namespace vistrel

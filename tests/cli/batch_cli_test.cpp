// vistrel-cli batch: the batch run from the command line, on fixture trees made here.
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/ssim.h"
#include "imaging/batch_effects.h"
#include "imaging/resize.h"
#include "imaging/sharp_resize.h"
#include "picture_makers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

using test::readAll;

using test::bytesOf;

// Makes the missing folders above the file first, so a test can write to in("d/x.png") without
// preparing anything. The QFile is closed when the function returns, so the bytes are on disk
// before the command line program is started. A failed ASSERT leaves this helper but not its
// caller: the test is marked failed and runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test gets its own temporary tree: "in" for inputs, "out" for results, "program" for
// error.log and font.ini, and "config" for the settings. Nothing is shared between tests, but runs
// within one test do share the tree, so a second run meets the outputs of the first.
class BatchCliTest : public ::testing::Test {
protected:
    // Makes the program and output folders beforehand; "in" and "config" appear when a test first
    // writes into them. A fatal failure here keeps GoogleTest from running the test body.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(programDir()));
        ASSERT_TRUE(QDir().mkpath(out()));
    }
    QString programDir() const { return dir_.filePath("program"); }
    QString out() const { return dir_.filePath("out"); }
    QString in(const QString& name) const { return dir_.filePath("in/" + name); }

    // Both variables point into the temporary tree, so a run reads its settings and writes its log
    // there and not in the home folder of whoever runs the tests. A test that starts the program
    // another way has to pass the same two.
    test::CliOutcome runBatch(const QStringList& arguments) {
        return test::runCli(QStringList{"batch"} + arguments,
                            {{QStringLiteral("VISTREL_PROGRAM_DIR"), programDir()},
                             {QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath("config")}});
    }
    // The group header is put in front here, so callers pass just the key lines, each ending in a
    // newline. A second call replaces the whole file. The path has to lie under the
    // XDG_CONFIG_HOME that runBatch sets.
    void writeSettings(const QByteArray& lines) { writeAll(dir_.filePath("config/VSTL6/VSTL6.ini"), "[VSTL6]\n" + lines); }

    // Removes the tree and everything in it when the fixture is destroyed.
    QTemporaryDir dir_;
};

// One run covers the search, the mirrored folders, the resize, the effects and the error log. The
// expected JPEG is built with the library's own functions and compared byte for byte, so any
// change in the order of steps or in the encoder settings shows up.
TEST_F(BatchCliTest, FoldersAreSearchedMirroredAndConvertedByteForByte) {
    const Picture photo = test::makePhotoLikePicture(320, 240, 7);
    writeAll(in("a/photo.jpg"), bytesOf(encodeJpeg(photo, {92, false})));
    writeAll(in("a/deeper/flat.png"), bytesOf(encodePng(test::makeGradientPicture(200, 60))));
    // A sound JPEG on purpose: if it is left out, that is due to the folder whose name starts with
    // a dot and not to its contents.
    writeAll(in("a/.cache/skip.jpg"), bytesOf(encodeJpeg(photo, {92, false})));
    // The length is given because the data holds zero bytes; without it QByteArray would stop at
    // the first one and keep 7 of the 14 bytes.
    writeAll(in("a/fake.jpg"), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));

    // "contrast" is written in lower case here and "Contrast" in the expected work below, so the
    // run also checks that the case of an effect's name does not matter.
    const test::CliOutcome outcome =
        runBatch({"--out", out(), "--dirs", "--resize", "fit", "--x", "100", "--y", "100", "--effect", "contrast|40",
                  "--effect", "Rotate 90CCW", "--quality", "0", in("a")});
    // One bad file is enough for exit code 1, although the other two are converted. The count of 3
    // in the closing line includes the failed one.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors.toStdString();
    ASSERT_EQ(outcome.lines.size(), 1);
    EXPECT_TRUE(outcome.lines[0].startsWith("Done 3 pictures in ")) << outcome.lines[0].toStdString();
    const QString failed = "[ERROR][NOT GIF!]" + in("a/fake.jpg");
    EXPECT_TRUE(outcome.errors.contains(failed)) << outcome.errors.toStdString();
    // Compares the whole log, so it must hold this one line, ended by CR LF, and nothing about the
    // files that went well.
    EXPECT_EQ(readAll(programDir() + "/error.log"), failed.toUtf8() + "\r\n");

    // The same work done here: decode, resize to fit 100 x 100, the entries, baseline at quality 1.
    Picture expected = loadPicture(in("a/photo.jpg"));
    // Fitting 320 x 240 into 100 x 100 takes the smaller factor, 100 / 320 = 0.3125, and 240 x
    // 0.3125 = 75. The resize comes before the effects; the rotation then turns 100 x 75 into 75 x
    // 100.
    resizeTo(expected, 100, 75);
    applyBatchEffectEntry(expected, "Contrast|40");
    applyBatchEffectEntry(expected, "Rotate 90CCW");
    // Mirrored: the folders below the searched one.
    const QString folder = out();
    // The searched folder's own name is not part of the output path: in/a/photo.jpg becomes
    // out/photo.jpg, and in/a/deeper/flat.png becomes out/deeper/flat.jpg.
    EXPECT_EQ(readAll(folder + "/photo.jpg"), bytesOf(encodeJpeg(expected, {1, false})));
    EXPECT_TRUE(QFileInfo(folder + "/deeper/flat.jpg").isFile());
    EXPECT_FALSE(QFileInfo::exists(folder + "/.cache"));
}

TEST_F(BatchCliTest, ExportFolderIsMadeOrRefusedBeforeAnyFileIsRead) {
    writeAll(in("one.png"), bytesOf(encodePng(test::makeGradientPicture(20, 20))));
    // Neither level exists yet, so the program has to make the parent as well.
    const QString made = dir_.filePath("new/deeper");
    const test::CliOutcome outcome = runBatch({"--out", made, in("one.png")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(QFileInfo(made + "/one.jpg").isFile());

    // A folder that cannot be made (a file is in the way) or is far too long: usage error, and
    // the FIFO among the inputs is never opened (a read would wait for ever).
    writeAll(dir_.filePath("file"), "x");
    const QString pipe = in("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Each part is 300 characters long, more than the 255 bytes Linux file systems commonly allow
    // for one name.
    const QString tooLong = dir_.filePath(QString(300, u'x') + "/" + QString(300, u'y'));
    // The first folder would lie below a plain file, the second is that file itself, and the third
    // cannot be created because of its length.
    for (const QString& folder : {dir_.filePath("file/sub"), dir_.filePath("file"), tooLong}) {
        // The FIFO comes first among the inputs, so a program that opened inputs before checking
        // the folder would hang here instead of failing an expectation.
        const test::CliOutcome refused = runBatch({"--out", folder, pipe, in("one.png")});
        EXPECT_EQ(refused.exitCode, 2) << refused.errors.toStdString();
        EXPECT_TRUE(refused.errors.contains("export folder")) << refused.errors.toStdString();
        // "Success" is how glibc words error number 0; the refusal must not give that as its
        // reason.
        EXPECT_FALSE(refused.errors.contains("Success")) << refused.errors.toStdString();
    }
    // A searched folder that is not there is refused too, not run as an empty success.
    const test::CliOutcome missing = runBatch({"--out", made, "--dirs", dir_.filePath("nowhere")});
    EXPECT_EQ(missing.exitCode, 2) << missing.errors.toStdString();
    EXPECT_TRUE(missing.errors.contains("nowhere")) << missing.errors.toStdString();
}

// Puts one sound picture beside several kinds of entry that can stop or confuse a reader, and
// checks that each file gets its own result while the rest are still handled.
TEST_F(BatchCliTest, BadEntriesEachGetOneLineAndTheRunGoesOn) {
    writeAll(in("d/good.png"), bytesOf(encodePng(test::makeGradientPicture(20, 20))));
    writeAll(in("d/gif.jpg"), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    ASSERT_EQ(::mkfifo(QFile::encodeName(in("d/pipe.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(in("d/folder.jpg/inner")));
    // The link points to itself, so following it fails with an error from the system instead of
    // leading to a file.
    ASSERT_EQ(::symlink("loop.png", QFile::encodeName(in("d/loop.png")).constData()), 0);
    // A name that is not valid UTF-8, made here.
    const QByteArray raw = QFile::encodeName(in("d")) + "/caf\xe9.bmp";
    {
        const QByteArray bmp = bytesOf(encodeBmp(test::makeGradientPicture(10, 10)));
        // Uses the system call with raw bytes because a QString cannot carry the lone byte 0xE9
        // through to a file name unchanged. O_EXCL makes the open fail if the name is already
        // there.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bmp.constData(), std::size_t(bmp.size())), bmp.size());
        ::close(fd);
    }
    // Passes the arguments as bytes and so goes round runBatch; the two environment variables are
    // therefore repeated here.
    const test::CliOutcome outcome = test::runCliBytes(
        {"batch", "--json", "--dirs", "--out", QFile::encodeName(out()), QFile::encodeName(in("d"))},
        {{QStringLiteral("VISTREL_PROGRAM_DIR"), programDir()}, {QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath("config")}});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors.toStdString();
    // One object per file and the closing one, whose counts add up to the list.
    ASSERT_EQ(outcome.lines.size(), 6) << outcome.output.toStdString();
    // Results are keyed by file name, so the checks do not depend on the order in which the files
    // are finished.
    QMap<QString, QString> status;
    for (int i = 0; i < 5; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(outcome.lines[i].toUtf8()).object();
        // Status and error are joined by a space, so a converted file without an error reads
        // "converted " with the space at its end.
        status[QFileInfo(object["input"].toString()).fileName()] =
            object["status"].toString() + ' ' + object["error"].toString();
    }
    EXPECT_EQ(status.value("good.png"), "converted ");
    EXPECT_EQ(status.value("gif.jpg"), "failed NOT GIF!");
    EXPECT_EQ(status.value("pipe.jpg"), "failed NOT A REGULAR FILE");
    // Compares just the beginning, since the text after the colon gives the cause and is not fixed
    // by this test.
    EXPECT_TRUE(status.value("loop.png").startsWith("failed UNABLE TO READ: ")) << status.value("loop.png").toStdString();
    const QJsonObject closing = QJsonDocument::fromJson(outcome.lines[5].toUtf8()).object();
    EXPECT_EQ(closing["files"].toInt(), 5);
    // The two are good.png and the file with the raw name. The latter is not looked up in the map;
    // this count and the stat below cover it.
    EXPECT_EQ(closing["converted"].toInt(), 2);
    EXPECT_EQ(closing["failed"].toInt(), 3);
    // With --json the summary for people goes to the error stream, so that standard output holds
    // nothing but JSON objects. Without the flag it is a line of standard output, as in the first
    // test.
    EXPECT_TRUE(outcome.errors.contains("Done 5 pictures in ")) << outcome.errors.toStdString();
    // The folder named like a picture is searched as a folder, not listed; the raw name is
    // converted under its own bytes, and the log names the very files.
    struct stat st {};
    // Asks the system with the exact bytes, because a path held in a QString could name a
    // different file.
    EXPECT_EQ(::stat((QFile::encodeName(out()) + "/caf\xe9.jpg").constData(), &st), 0);
    const QByteArray log = readAll(programDir() + "/error.log");
    EXPECT_TRUE(log.contains(("[ERROR][NOT A REGULAR FILE]" + in("d/pipe.jpg")).toUtf8())) << log.toStdString();
    ::unlink((QFile::encodeName(out()) + "/caf\xe9.jpg").constData());
    ::unlink(raw.constData());
}

// All three inputs share the base name x and so map to x.jpg. The runs build on each other: the
// output left by one is the old file that the next one meets.
TEST_F(BatchCliTest, OutputsNeverReplaceInputsEarlierOutputsOrOldFilesUnasked) {
    // The widths tell which input an output came from: 30 for the PNG, 10 for the BMP and 40 for
    // the JPEG.
    const QByteArray first = bytesOf(encodePng(test::makeGradientPicture(30, 20)));
    writeAll(in("x.png"), first);
    writeAll(in("x.bmp"), bytesOf(encodeBmp(test::makeGradientPicture(10, 10))));
    writeAll(in("x.jpg"), bytesOf(encodeJpeg(test::makePhotoLikePicture(40, 30, 3), {90, false})));
    const QByteArray inputJpeg = readAll(in("x.jpg"));

    // Two inputs that map to one output: the first keeps it, the second gets a line.
    test::CliOutcome outcome = runBatch({"--out", out(), in("x.png"), in("x.bmp")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("[ERROR][OUTPUT NAME USED BY AN EARLIER FILE]" + in("x.bmp")))
        << outcome.errors.toStdString();
    EXPECT_EQ(loadPicture(out() + "/x.jpg").width(), 30);

    // An existing output is kept without --overwrite and replaced with it.
    const QByteArray written = readAll(out() + "/x.jpg");
    // The same clash as before, but in a new run: x.jpg is now a file found on disk and not an
    // output of this run, hence the other message.
    outcome = runBatch({"--out", out(), in("x.bmp")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("[ERROR][OUTPUT EXISTS]" + in("x.bmp"))) << outcome.errors.toStdString();
    EXPECT_EQ(readAll(out() + "/x.jpg"), written);
    EXPECT_EQ(runBatch({"--overwrite", "--out", out(), in("x.bmp")}).exitCode, 0);
    EXPECT_EQ(loadPicture(out() + "/x.jpg").width(), 10);

    // The log never replaces an input either.
    outcome = runBatch({"--out", out(), "--log", in("x.jpg"), in("x.bmp"), in("x.jpg")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("It is one of the input files")) << outcome.errors.toStdString();
    EXPECT_EQ(readAll(in("x.jpg")), inputJpeg);

    // The input's own folder, directly and through a link: the input is never replaced.
    ASSERT_TRUE(QFile::link(QFileInfo(in("x.jpg")).path(), dir_.filePath("link")));
    for (const QString& folder : {QFileInfo(in("x.jpg")).path(), dir_.filePath("link")}) {
        // --overwrite is given to show that it does not reach as far as inputs. Through the link
        // the output path reads differently from the input path though both name one file, so
        // comparing the path texts would not be enough.
        outcome = runBatch({"--overwrite", "--out", folder, in("x.jpg")});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains("[ERROR][OUTPUT WOULD REPLACE AN INPUT]" + in("x.jpg")))
            << outcome.errors.toStdString();
        EXPECT_EQ(readAll(in("x.jpg")), inputJpeg);
    }
}

// An encode that saves less than the asked percentage is dropped and the JPEG input is copied byte
// for byte. The second half checks that options which change the output rule the copy out.
TEST_F(BatchCliTest, MinSavingCopiesJpegInputsThatWouldNotShrinkEnough) {
    // A quality 20 JPEG hardly shrinks at quality 76; a BMP is never copied.
    writeAll(in("low.jpg"), bytesOf(encodeJpeg(test::makePhotoLikePicture(160, 120, 5), {20, false})));
    writeAll(in("big.bmp"), bytesOf(encodeBmp(test::makePhotoLikePicture(160, 120, 5))));
    const test::CliOutcome outcome =
        runBatch({"--json", "--min-saving", "30", "-j", "1", "--out", out(), in("low.jpg"), in("big.bmp")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(readAll(out() + "/low.jpg"), readAll(in("low.jpg")));
    EXPECT_TRUE(outcome.errors.contains(in("low.jpg") + ": copied unchanged")) << outcome.errors.toStdString();
    // One object for each of the two inputs and the closing one.
    ASSERT_EQ(outcome.lines.size(), 3);
    QStringList statuses;
    for (int i = 0; i < 2; ++i)
        statuses << QJsonDocument::fromJson(outcome.lines[i].toUtf8()).object()["status"].toString();
    // Sorted so that the comparison does not depend on which input is reported first.
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{"converted", "copied"}));
    // 100 percent is out of range and a usage error, as 0 is in the test of usage errors below.
    EXPECT_EQ(runBatch({"--min-saving", "100", "--out", out(), in("big.bmp")}).exitCode, 2);

    // A copy would not be what was asked for: a resized, changed or stripped output is encoded.
    const QStringList changes[] = {{"--resize", "exact", "--x", "80", "--y", "60"},
                                   {"--effect", "Rotate 90CCW"},
                                   {"--keep-meta", "none"},
                                   {"--srgb"}};
    for (const QStringList& change : changes) {
        const test::CliOutcome changed =
            runBatch(QStringList{"--overwrite", "--min-saving", "30", "--out", out()} + change + QStringList{in("low.jpg")});
        ASSERT_EQ(changed.exitCode, 0) << change.join(' ').toStdString() << changed.errors.toStdString();
        // The first pass finds the copy from the run above at this path; --overwrite lets the new
        // encode take its place, and different bytes show that it did.
        EXPECT_NE(readAll(out() + "/low.jpg"), readAll(in("low.jpg"))) << change.join(' ').toStdString();
        EXPECT_FALSE(changed.errors.contains("copied unchanged")) << change.join(' ').toStdString();
    }
}

// Arguments are checked before any work: each wrong set ends with exit code 2 and the usage text,
// and the export folder stays empty.
TEST_F(BatchCliTest, UsageErrorsWriteNothing) {
    writeAll(in("one.png"), bytesOf(encodePng(test::makeGradientPicture(20, 20))));
    // The input exists and is sound, so a refusal can come from the arguments alone. Besides
    // values out of range and unknown names, the rows pair up --quality, --max-size and
    // --min-ssim, which exclude each other, and one leaves out --out.
    const QStringList cases[] = {
        {"--out", out(), "--effect", "Blur|3", in("one.png")},
        {"--out", out(), "--effect", "Contrast|300", in("one.png")},
        {"--out", out(), "--resize", "half", in("one.png")},
        {"--out", out(), "--quality", "101", in("one.png")},
        {"--out", out(), "--quality", "50", "--max-size", "10", in("one.png")},
        {"--out", out(), "--max-size", "10", "--min-ssim", "0.9", in("one.png")},
        {"--out", out(), "--min-ssim", "0.9", "--quality", "50", in("one.png")},
        {"--out", out(), "--max-size", "0", in("one.png")},
        {"--out", out(), "--min-ssim", "2", in("one.png")},
        {"--out", out(), "--resize", "exact", "--x", "0", in("one.png")},
        {in("one.png")},
        {"--out", out(), "-j", "0", in("one.png")},
        {"--out", out(), "--jobs", "many", in("one.png")},
        {"--out", out(), "--min-saving", "0", in("one.png")},
    };
    for (const QStringList& arguments : cases) {
        const test::CliOutcome outcome = runBatch(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.errors.contains("usage: vistrel-cli batch")) << outcome.errors.toStdString();
    }
    EXPECT_TRUE(QDir(out()).isEmpty());
}

TEST_F(BatchCliTest, CopyrightTakesItsPositionFromTheSettingsOnlyWhenAskedTo) {
    // On a flat grey picture the stamped text is the one thing that can make rows differ between
    // two runs.
    Picture grey(160, 120);
    grey.fill(128, 128, 128);
    writeAll(in("g.bmp"), bytesOf(encodeBmp(grey)));
    writeAll(programDir() + "/font.ini", "[font]\r\nFont=,0,255,20,1\r\n");
    writeSettings("cptext=WWWW\ncpos=2\n");
    ASSERT_EQ(runBatch({"--out", out(), in("g.bmp")}).exitCode, 0);
    const Picture plain = loadPicture(out() + "/g.jpg");
    Picture stamped;
    // Compares the rows from `from` up to but not including `to`. It holds `stamped` by reference,
    // so each call sees the output loaded last; load before calling.
    const auto rowsDiffer = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            if (std::memcmp(plain.row(y), stamped.row(y), plain.stride()) != 0)
                return true;
        return false;
    };
    test::CliOutcome outcome = runBatch({"--overwrite", "--out", out(), "--copyright", "--settings", in("g.bmp")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    stamped = loadPicture(out() + "/g.jpg");
    // The picture has 120 rows. Rows 0 to 47 count as the top and 72 to 119 as the bottom; the 24
    // between are left unchecked, so a little spread from the text does no harm.
    EXPECT_FALSE(rowsDiffer(0, 48));   // nothing at the top
    EXPECT_TRUE(rowsDiffer(72, 120));  // the text at the bottom
    // Without --settings the default position, the upper left corner.
    outcome = runBatch({"--overwrite", "--out", out(), "--copyright", in("g.bmp")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    stamped = loadPicture(out() + "/g.jpg");
    EXPECT_TRUE(rowsDiffer(0, 48));
    EXPECT_FALSE(rowsDiffer(72, 120));
}

// The quality whose baseline encode of the picture is these bytes; 0 when none is.
int qualityOf(const Picture& picture, const QByteArray& bytes) {
    // Tries the qualities upwards, so if two of them gave the same bytes the lower is returned.
    // This relies on the encoder giving the same bytes for the same input every time.
    for (int quality = 1; quality <= 100; ++quality)
        if (bytesOf(encodeJpeg(picture, {quality, false})) == bytes)
            return quality;
    return 0;
}

// Works out from the written bytes which quality the program chose, then tests that quality and
// its neighbour. Meeting the goal is not enough: one step further must miss it, or needless
// quality or size was given away.
TEST_F(BatchCliTest, GoalsAreMetByEveryFileAtTheEdgeOfTheGoal) {
    // Different sizes and contents, so that each file needs its own search and one quality for the
    // whole run would not pass.
    const Picture pictures[] = {test::makePhotoLikePicture(400, 300, 2), test::makeGradientPicture(300, 200),
                                test::makePhotoLikePicture(200, 150, 9)};
    const QString names[] = {"photo.jpg", "gradient.png", "small.bmp"};
    writeAll(in(names[0]), bytesOf(encodeJpeg(pictures[0], {100, false})));
    writeAll(in(names[1]), bytesOf(encodePng(pictures[1])));
    writeAll(in(names[2]), bytesOf(encodeBmp(pictures[2])));
    // What each file holds once loaded (the JPEG one lost a little on the way in).
    const Picture loaded[] = {loadPicture(in(names[0])), pictures[1], pictures[2]};

    // --max-size counts in KB of 1024 bytes, so "8" means 8192 bytes here.
    constexpr std::int64_t kLimit = 8 * 1024;
    const auto size = [](const Picture& picture, int quality) {
        return std::int64_t(encodeJpeg(picture, {quality, false}).size());
    };
    const auto ssim = [](const Picture& picture, int quality) {
        return structuralSimilarity(picture, decodeJpeg(encodeJpeg(picture, {quality, false})));
    };
    ASSERT_GT(size(loaded[0], 100), kLimit); // the limit bites
    // The checks are lambdas of different types, so std::function gives them one type to sit in
    // the same array.
    const struct {
        QStringList goal;
        std::function<void(const Picture&, int)> check; // the file's picture and chosen quality
    } goals[] = {
        {{"--max-size", "8"},
         [&](const Picture& picture, int q) {
             EXPECT_LE(size(picture, q), kLimit);
             // The highest quality that still fits is wanted: if q is 60, quality 61 must already
             // exceed 8192 bytes. At 100 there is no higher one to try.
             EXPECT_TRUE(q == 100 || size(picture, q + 1) > kLimit) << q;
         }},
        {{"--min-ssim", "0.95"},
         [&](const Picture& picture, int q) {
             EXPECT_GE(ssim(picture, q), 0.95);
             // The other way round: the lowest quality that reaches 0.95 is wanted, so q - 1 must
             // fall short unless q is already 1.
             EXPECT_TRUE(q == 1 || ssim(picture, q - 1) < 0.95) << q;
         }},
    };
    for (const auto& goal : goals) {
        SCOPED_TRACE(goal.goal.join(' ').toStdString());
        // The second goal writes to the same three names as the first, hence --overwrite.
        const test::CliOutcome outcome =
            runBatch(QStringList{"--overwrite", "--out", out()} + goal.goal + QStringList{in(names[0]), in(names[1]), in(names[2])});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // A goal that cannot be reached brings a notice on the error stream, so silence means that
        // all three files reached theirs.
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.toStdString();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const QString output = out() + u'/' + QFileInfo(names[i]).completeBaseName() + ".jpg";
            const int q = qualityOf(loaded[i], readAll(output));
            // Stops the test, since 0 is not a quality and the check below would encode with it.
            ASSERT_GT(q, 0) << "not a baseline encode of the picture";
            goal.check(loaded[i], q);
        }
    }
}

// The encoder flags decide how every file is written, at a fixed quality and under a size goal
// (measured on files written that way); without them the files are baseline 4:2:0.
TEST_F(BatchCliTest, EncoderFlagsChooseHowTheFilesAreWritten) {
    const Picture picture = test::makePhotoLikePicture(200, 150, 9);
    writeAll(in("p.bmp"), bytesOf(encodeBmp(picture)));
    // The first two rows give just the progressive flag; the others spell out progressive,
    // optimized and subsampling in that order.
    const struct {
        QStringList flags;
        JpegEncoding encoding;
    } cases[] = {
        {{}, false},
        {{"--progressive"}, true},
        {{"--optimize"}, JpegEncoding{false, true, ChromaSubsampling::S420}},
        {{"--subsampling", "422"}, JpegEncoding{false, false, ChromaSubsampling::S422}},
        {{"--progressive", "--optimize", "--subsampling", "444"}, JpegEncoding{true, true, ChromaSubsampling::S444}},
    };
    constexpr std::int64_t kLimit = 6 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        const auto encode = [&](int quality) { return bytesOf(encodeJpeg(picture, {quality, c.encoding})); };
        test::CliOutcome outcome = runBatch(QStringList{"--overwrite", "--out", out()} + c.flags + QStringList{in("p.bmp")});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // No quality is given on the command line, so this also fixes the default of 76.
        EXPECT_EQ(readAll(out() + "/p.jpg"), encode(76));

        outcome = runBatch(QStringList{"--overwrite", "--out", out(), "--max-size", "6"} + c.flags +
                           QStringList{in("p.bmp")});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QByteArray written = readAll(out() + "/p.jpg");
        // qualityOf tries baseline encodes with the default settings, so the search is repeated
        // here with the settings of this row. The loop ends at the first match.
        int q = 0;
        for (int quality = 1; quality <= 100 && q == 0; ++quality)
            if (encode(quality) == written)
                q = quality;
        ASSERT_GT(q, 0) << "not an encode of the picture with these settings";
        EXPECT_LE(written.size(), kLimit);
        EXPECT_TRUE(q == 100 || encode(q + 1).size() > kLimit) << q;
    }
    for (const char* wrong : {"411", "4:2:0", ""}) {
        const test::CliOutcome outcome = runBatch({"--out", out(), "--subsampling", wrong, in("p.bmp")});
        // p.jpg already exists and --overwrite is missing, which alone would give exit code 1; 2
        // shows that the value itself was refused.
        EXPECT_EQ(outcome.exitCode, 2) << wrong;
    }

    // A goal searched over every subsampling writes an encode of one of them that reaches it.
    const test::CliOutcome outcome =
        runBatch({"--overwrite", "--out", out(), "--min-ssim", "0.95", "--best-subsampling", in("p.bmp")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QByteArray written = readAll(out() + "/p.jpg");
    // Accepts a match with any of the three subsamplings and does not fix which one the program
    // should pick. Once a match is found the inner loop ends at once for the remaining ones.
    bool found = false;
    for (ChromaSubsampling s : {ChromaSubsampling::S420, ChromaSubsampling::S422, ChromaSubsampling::S444})
        for (int quality = 1; quality <= 100 && !found; ++quality) {
            const Bytes encoded = encodeJpeg(picture, {quality, JpegEncoding{false, false, s}});
            if (bytesOf(encoded) == written) {
                found = true;
                EXPECT_GE(structuralSimilarity(picture, decodeJpeg(encoded)), 0.95);
            }
        }
    EXPECT_TRUE(found) << "not a baseline encode of the picture";
}

// 120 x 70 does not keep the shape of 300 x 200, which would give 120 x 80, so the run also shows
// that "exact" takes both sides as given.
TEST_F(BatchCliTest, ResampleChoosesHowTheResizeFilters) {
    const Picture picture = test::makePhotoLikePicture(300, 200, 4);
    writeAll(in("p.bmp"), bytesOf(encodeBmp(picture)));
    for (const char* resample : {"bilinear", "sharp"}) {
        SCOPED_TRACE(resample);
        const test::CliOutcome outcome = runBatch(
            {"--overwrite", "--out", out(), "--resize", "exact", "--x", "120", "--y", "70", "--resample", resample, in("p.bmp")});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        Picture expected = picture;
        if (std::string(resample) == "sharp")
            expected = resampleSharp(picture, 120, 70);
        else
            resizeTo(expected, 120, 70);
        EXPECT_EQ(readAll(out() + "/p.jpg"), bytesOf(encodeJpeg(expected, {76, false})));
    }
    EXPECT_EQ(runBatch({"--out", out(), "--resample", "area", in("p.bmp")}).exitCode, 2);
}

// A size goal that even the lowest quality misses is not an error: the file is still written and
// the user is told.
TEST_F(BatchCliTest, FilesOutOfReachOfTheSizeAreWrittenAtQualityOneWithANotice) {
    const Picture noisy = test::makePhotoLikePicture(640, 480, 4);
    // Makes sure that the limit of 1 KB really is out of reach for this picture; otherwise the
    // checks below would test nothing.
    ASSERT_GT(encodeJpeg(noisy, {1, false}).size(), 1024u);
    writeAll(in("noisy.bmp"), bytesOf(encodeBmp(noisy)));
    writeAll(in("flat.png"), bytesOf(encodePng(test::makeSolidPicture(16, 16, 40, 80, 120))));
    const test::CliOutcome outcome = runBatch({"--out", out(), "--max-size", "1", in("noisy.bmp"), in("flat.png")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    ASSERT_EQ(outcome.lines.size(), 1);
    EXPECT_TRUE(outcome.lines[0].startsWith("Done 2 pictures in ")) << outcome.lines[0].toStdString();
    // Compares the whole error output, so flat.png, which fits, must not bring a line of its own.
    EXPECT_EQ(outcome.errors.trimmed(), in("noisy.bmp") + ": quality 1 is still larger than 1 KB");
    EXPECT_EQ(readAll(out() + "/noisy.jpg"), bytesOf(encodeJpeg(noisy, {1, false})));
    EXPECT_LE(QFileInfo(out() + "/flat.jpg").size(), 1024);
    // A notice is not logged: without a failed file no error.log is made.
    EXPECT_FALSE(QFileInfo::exists(programDir() + "/error.log"));
}

} // namespace
} // namespace vistrel

// vistrel-cli on WebP and AVIF: every subcommand that reads a picture opens them by content, and
// their failures reach the user with the format's message; probe and batch write them as their
// output format, with the readouts, goals and names of that format.
#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/photo_load.h"
#include "core/png_codec.h"
#include "core/ssim.h"
#include "core/webp_codec.h"
#include "core/picture_file.h"
#include "support/picture_makers.h"
#include "support/webp_avif_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Drives the program over WebP and AVIF files in both directions, reading them as input and
// choosing them as output. Tests put generated pictures into a temporary folder, run a command
// there, then read the written files back with the library and compare kind, size, bytes or
// similarity with what the program printed. Later tests build on the explicit formats: searches
// for a size or similarity goal, then the format choice "best", where probe's answer serves as the
// measure for batch. Program and settings folders lie inside the temporary folder, so no outside
// configuration changes a result.
class WebpAvifCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(path("program")));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString put(const QString& name, const Bytes& bytes) {
        writeFileAtomically(path(name), bytes);
        return path(name);
    }
    test::CliOutcome run(const QStringList& arguments) {
        // The settings folder is only named here; a test that wants stored settings creates the
        // file itself.
        return test::runCli(arguments, {{QStringLiteral("XDG_CONFIG_HOME"), path("config")},
                                        {QStringLiteral("VISTREL_PROGRAM_DIR"), path("program")}});
    }

    static QMap<QString, QString> fields(const QStringList& lines) { return test::fields(lines); }

    QTemporaryDir dir_;
    // The common source picture. It is const, so outputs can be compared with it at any point of a
    // test.
    const Picture picture_ = test::makePhotoLikePicture(120, 80, 3);
};

TEST_F(WebpAvifCliTest, SubcommandsOpenBothFormatsByContent) {
    // Named as another format: the content decides.
    const QString webp = put("lossless.jpg", test::makeWebp(picture_, {.lossless = true}));
    // Together with the WebP above, each file has a misleading extension: a WebP called .jpg and
    // an AVIF called .png.
    const QString avif = put("photo.png", test::makeAvif(picture_));

    const test::CliOutcome decoded = run({"decode", webp, path("webp.bmp")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors.toStdString();
    // Exact equality is possible because the WebP was made lossless; a lossy one would differ in
    // its pixels.
    EXPECT_EQ(decodeBmp(readFile(path("webp.bmp"))), picture_);

    // The printed kind is a number, 6 for WebP and 7 for AVIF, and must be the first line of the
    // output.
    for (const auto& [file, kind] : {std::pair{webp, "kind: 6"}, std::pair{avif, "kind: 7"}}) {
        SCOPED_TRACE(kind);
        const test::CliOutcome probed = run({"probe", file, "--quality", "80"});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors.toStdString();
        EXPECT_EQ(probed.lines.value(0), QString::fromLatin1(kind));
        EXPECT_TRUE(probed.lines.contains(QStringLiteral("size: 120x80"))) << probed.lines.join('\n').toStdString();
        const test::CliOutcome effect = run({"effect", "invert", file, path("inverted.bmp")});
        EXPECT_EQ(effect.exitCode, 0) << effect.errors.toStdString();
    }

    ASSERT_TRUE(QDir().mkpath(path("out")));
    // Without --format, batch writes JPEG. The output keeps the base name and takes .jpg, so
    // photo.png becomes out/photo.jpg.
    const test::CliOutcome batch = run({"batch", "--out", path("out"), "--quality", "90", webp, avif});
    ASSERT_EQ(batch.exitCode, 0) << batch.errors.toStdString();
    for (const char* name : {"out/lossless.jpg", "out/photo.jpg"}) {
        SCOPED_TRACE(name);
        // Decoding as JPEG shows what was really written. Only the size is compared, since quality
        // 90 does not preserve the pixels.
        const Picture written = decodeJpeg(readFile(path(QString::fromLatin1(name))));
        EXPECT_EQ(written.width(), 120);
        EXPECT_EQ(written.height(), 80);
    }
}

TEST_F(WebpAvifCliTest, PictureOutputsNamedWebpOrAvifAreWrittenInThatFormat) {
    ASSERT_TRUE(QDir().mkpath(path("config/VSTL6")));
    // A settings file with the single entry q=35 in its section; the last part of this test looks
    // for that quality in the output.
    writeFileAtomically(path("config/VSTL6/VSTL6.ini"), Bytes{'[', 'V', 'S', 'T', 'L', '6', ']', '\n', 'q', '=', '3', '5', '\n'});
    const QString input = put("in.png", encodePng(picture_));
    // The upper-case extension checks that the name is matched without regard to case.
    for (const auto& [name, kind] : {std::pair{"out.webp", PictureKind::Webp}, std::pair{"out.AVIF", PictureKind::Avif}}) {
        SCOPED_TRACE(name);
        const test::CliOutcome outcome = run({"resize", "60", "40", input, path(QString::fromLatin1(name))});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // The kind is taken from the file's bytes, so a JPEG merely named .webp would not pass.
        const LoadedPhoto written = loadPhoto(readFile(path(QString::fromLatin1(name))));
        EXPECT_EQ(written.kind, kind);
        EXPECT_EQ(written.picture.width(), 60);
    }
    // At the stored quality only when the settings are asked for, as the JPEG outputs are.
    ASSERT_EQ(run({"decode", "--settings", input, path("same.webp")}).exitCode, 0);
    // Encoding the same picture at the same quality gives the same bytes, so comparing files tells
    // which quality the program used.
    EXPECT_EQ(readFile(path("same.webp")), encodeWebp(picture_, {35}));
    ASSERT_EQ(run({"decode", input, path("same.webp")}).exitCode, 0);
    // The settings file still says 35, but without --settings the default of 74 applies.
    EXPECT_EQ(readFile(path("same.webp")), encodeWebp(picture_, {74}));
    ASSERT_EQ(run({"decode", "--quality", "20", input, path("same.webp")}).exitCode, 0);
    // A quality on the command line is used as given. Each run overwrites same.webp, so each check
    // sees the latest output.
    EXPECT_EQ(readFile(path("same.webp")), encodeWebp(picture_, {20}));
}

TEST_F(WebpAvifCliTest, DamagedFilesFailWithTheFormatsMessage) {
    Bytes webp = test::makeWebp(picture_);
    // The first half keeps the start of the file, by which the format is recognised, so the
    // failure comes from that format's decoder and bears its name. The AVIF is cut the same way.
    webp.resize(webp.size() / 2);
    Bytes avif = test::makeAvif(picture_);
    avif.resize(avif.size() / 2);
    const QString cutWebp = put("cut_webp.webp", webp);
    const QString cutAvif = put("cut_avif.avif", avif);
    for (const auto& [file, message] : {std::pair{cutWebp, "WebP error: "}, std::pair{cutAvif, "AVIF error: "}}) {
        SCOPED_TRACE(message);
        const test::CliOutcome outcome = run({"decode", file, path("out.bmp")});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains(QString::fromLatin1(message))) << outcome.errors.toStdString();
    }
    // Both failed runs named this output, and neither may leave a file there, not even an empty
    // one.
    EXPECT_FALSE(QFile::exists(path("out.bmp")));

    ASSERT_TRUE(QDir().mkpath(path("out")));
    const test::CliOutcome batch = run({"batch", "--out", path("out"), cutWebp, cutAvif});
    EXPECT_EQ(batch.exitCode, 1);
    // Both inputs are reported from one run, so the first damaged file does not keep batch from
    // reaching the second.
    EXPECT_TRUE(batch.errors.contains("[ERROR][NOT WEBP!]" + cutWebp)) << batch.errors.toStdString();
    EXPECT_TRUE(batch.errors.contains("[ERROR][NOT AVIF!]" + cutAvif)) << batch.errors.toStdString();
}

TEST_F(WebpAvifCliTest, ProbeWritesTheChosenFormatAndDescribesItsFile) {
    const QString input = put("in.png", encodePng(picture_));
    const struct {
        // Ends with the option that takes the output path; the path itself is added when the
        // command is put together, so the order inside the list matters.
        QStringList options;
        const char* output;
        PictureKind kind;
    } cases[] = {
        {{"--format", "webp", "--output"}, "a.webp", PictureKind::Webp},
        {{"--format", "avif", "--jpeg"}, "b.avif", PictureKind::Avif}, // --jpeg names the output too
        {{"--output"}, "c.avif", PictureKind::Avif},                   // the extension decides
        {{"--format", "webp", "--output"}, "d.bin", PictureKind::Webp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const QString output = path(QString::fromLatin1(c.output));
        const test::CliOutcome outcome =
            run(QStringList{"probe", input, "--quality", "70"} + c.options + QStringList{output, "--export-png", output + ".png"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // Read once and used both for its length and for decoding, so all checks below concern the
        // same bytes.
        const Bytes file = readFile(output);
        const LoadedPhoto written = loadPhoto(file);
        EXPECT_EQ(written.kind, c.kind);
        const QMap<QString, QString> readouts = fields(outcome.lines);
        EXPECT_EQ(readouts["format"], QString::fromLatin1(c.kind == PictureKind::Webp ? "webp" : "avif"));
        EXPECT_EQ(readouts["bytes"], QString::number(file.size()));
        // The similarity is worked out again from the decoded file, rounded to four decimals as
        // printed, so the readout must describe the file and not some earlier trial.
        EXPECT_EQ(readouts["ssim"], QString::number(structuralSimilarity(picture_, written.picture), 'f', 4));
        // The export is that file decompressed.
        EXPECT_EQ(decodePng(readFile(output + ".png")), written.picture);
    }
}

TEST_F(WebpAvifCliTest, ProbeKeepsItsJpegOutputAndRefusesAMismatchedFormat) {
    const QString input = put("in.png", encodePng(picture_));
    // --jpeg with no --format is the older spelling of the second command. Its result is not
    // checked on its own but through the comparisons of lines and bytes.
    const test::CliOutcome alias = run({"probe", input, "--jpeg", path("alias.jpg")});
    const test::CliOutcome chosen = run({"probe", input, "--format", "jpeg", "--output", path("chosen.jpg")});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.errors.toStdString();
    EXPECT_EQ(chosen.lines, alias.lines);
    // JPEG output prints no format line, unlike WebP and AVIF, so scripts that read the JPEG
    // readouts see the same lines either way.
    EXPECT_FALSE(fields(chosen.lines).contains("format"));
    EXPECT_EQ(readFile(path("chosen.jpg")), readFile(path("alias.jpg")));

    // An unknown format, then two outputs whose extension contradicts --format. These are usage
    // errors with exit code 2, not a silent choice of one side.
    for (const QStringList& arguments : {QStringList{"probe", input, "--format", "gif"},
                                         QStringList{"probe", input, "--format", "webp", "--output", path("x.avif")},
                                         QStringList{"probe", input, "--format", "avif", "--output", path("x.jpg")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::CliOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains("usage")) << outcome.errors.toStdString();
    }
    // The mismatch is refused before an output file is created.
    EXPECT_FALSE(QFile::exists(path("x.avif")));
}

TEST_F(WebpAvifCliTest, ProbeGoalsAreSearchedInTheChosenFormat) {
    // 300 x 200 pixels are 180000 bytes at three per pixel, so the 4 KiB goal below forces a real
    // search for a low enough quality.
    const QString input = put("in.png", encodePng(test::makePhotoLikePicture(300, 200, 8)));
    for (const char* format : {"webp", "avif"}) {
        SCOPED_TRACE(format);
        const QString output = path(QStringLiteral("goal.") + QLatin1String(format));
        // --max-size counts in KiB, so 4 allows 4096 bytes.
        const test::CliOutcome sized = run({"probe", input, "--format", format, "--max-size", "4", "--output", output});
        ASSERT_EQ(sized.exitCode, 0) << sized.errors.toStdString();
        EXPECT_LE(readFile(output).size(), 4u * 1024);
        EXPECT_TRUE(fields(sized.lines).contains("quality"));

        // No output is named: the search must run and report its result even when no file is to be
        // written.
        const test::CliOutcome similar = run({"probe", input, "--format", format, "--min-ssim", "0.95"});
        ASSERT_EQ(similar.exitCode, 0) << similar.errors.toStdString();
        EXPECT_GE(fields(similar.lines)["ssim"].toDouble(), 0.95);
        EXPECT_TRUE(fields(similar.lines).contains("quality"));
    }
}

TEST_F(WebpAvifCliTest, BatchWritesTheChosenFormatUnderItsExtension) {
    const QString first = put("first.png", encodePng(picture_));
    // A JPEG beside the PNG shows that the input's own format does not carry over to the output.
    const QString second = put("second.jpg", encodeJpeg(picture_, {90, false}));
    for (const auto& [format, kind] : {std::pair{"webp", PictureKind::Webp}, std::pair{"avif", PictureKind::Avif}}) {
        SCOPED_TRACE(format);
        const QString out = path(QStringLiteral("out_") + QLatin1String(format));
        ASSERT_TRUE(QDir().mkpath(out));
        const test::CliOutcome outcome = run({"batch", "--out", out, "--format", format, "--max-size", "3", first, second});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // The full listing must match, so a leftover file or an output that kept its old extension
        // fails too.
        EXPECT_EQ(QDir(out).entryList(QDir::Files),
                  QStringList({QStringLiteral("first.") + QLatin1String(format), QStringLiteral("second.") + QLatin1String(format)}));
        for (const QString& name : QDir(out).entryList(QDir::Files)) {
            const Bytes file = readFile(out + QLatin1Char('/') + name);
            // The goal of 3 KiB, 3072 bytes, holds for each file separately and not for the batch
            // as a whole.
            EXPECT_LE(file.size(), 3u * 1024);
            EXPECT_EQ(loadPhoto(file).kind, kind);
        }
    }
    // --min-saving is refused together with WebP output, as a usage error. The folder exists from
    // the loop above, so it cannot be the cause.
    const test::CliOutcome refused = run({"batch", "--out", path("out_webp"), "--format", "webp", "--min-saving", "10", first});
    EXPECT_EQ(refused.exitCode, 2);
}

TEST_F(WebpAvifCliTest, ProbeBestNamesItsOutputAfterTheFormatItChose) {
    const QString input = put("in.png", encodePng(test::makePhotoLikePicture(300, 200, 8)));
    // The output has no extension, because the format is not known until the search ends; the
    // program adds the fitting one.
    const test::CliOutcome outcome = run({"probe", input, "--format", "best", "--min-ssim", "0.96", "--output", path("best")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QMap<QString, QString> readouts = fields(outcome.lines);
    const QString format = readouts["format"];
    ASSERT_TRUE(format == "jpeg" || format == "webp" || format == "avif") << format.toStdString();
    // The extension is the printed format name except for jpeg, which becomes .jpg.
    const QString written = path(QStringLiteral("best") + (format == "jpeg" ? QStringLiteral(".jpg") : "." + format));
    const Bytes file = readFile(written);
    EXPECT_EQ(readouts["bytes"], QString::number(file.size()));
    EXPECT_GE(readouts["ssim"].toDouble(), 0.96);
    // The pattern would also catch best.webp beside best.jpg, so only the winner's file may remain
    // and not those of the formats that lost.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("best*")}), QStringList{QFileInfo(written).fileName()});

    // Combinations that "best" refuses: a fixed quality in place of a goal, for probe and batch
    // alike, an output name that already fixes the format, and --min-saving.
    for (const QStringList& arguments :
         {QStringList{"probe", input, "--format", "best", "--quality", "50"},
          QStringList{"probe", input, "--format", "best", "--max-size", "5", "--output", path("x.webp")},
          QStringList{"batch", "--out", dir_.path(), "--format", "best", "--quality", "50", input},
          QStringList{"batch", "--out", dir_.path(), "--format", "best", "--min-ssim", "0.9", "--min-saving", "10",
                      input}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run(arguments).exitCode, 2);
    }
}

// Each file gets the format probe's best picks for it, under that format's extension, and the goal holds
// for the file written.
TEST_F(WebpAvifCliTest, BatchBestChoosesEachFilesFormatAsProbeDoes) {
    const QString photo = put("photo.png", encodePng(test::makePhotoLikePicture(240, 160, 5)));
    // A smooth gradient compresses very differently from the photo-like picture, so the two inputs
    // may well get different formats in the same run.
    const QString flat = put("flat.png", encodePng(test::makeGradientPicture(160, 120)));
    struct Goal {
        const char* option;
        const char* value;
    };
    for (const Goal& goal : {Goal{"--min-ssim", "0.97"}, Goal{"--max-size", "4"}}) {
        SCOPED_TRACE(goal.option);
        // Each goal gets its own folder, such as best--min-ssim, so the second round cannot find
        // outputs of the first.
        const QString out = path(QStringLiteral("best") + QLatin1String(goal.option));
        ASSERT_TRUE(QDir().mkpath(out));
        const test::CliOutcome outcome = run({"batch", "--out", out, "--format", "best", goal.option, goal.value, photo, flat});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QStringList written = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 2) << written.join(' ').toStdString();
        for (const QString& input : {photo, flat}) {
            const QString base = QFileInfo(input).completeBaseName();
            // The same goal for a single file gives the expected format. No output is named, so
            // nothing is added to the batch folder.
            const test::CliOutcome probe = run({"probe", input, "--format", "best", goal.option, goal.value});
            ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
            const QString format = fields(probe.lines)["format"];
            const QString name = base + (format == "jpeg" ? QStringLiteral(".jpg") : "." + format);
            // Checked before the file is read, so a differing choice is reported with the list of
            // names that were written.
            ASSERT_TRUE(written.contains(name)) << name.toStdString() << " not in " << written.join(' ').toStdString();
            const Bytes file = readFile(out + QLatin1Char('/') + name);
            const LoadedPhoto loaded = loadPhoto(file);
            // The extension must agree with the kind found in the bytes. The last branch takes
            // whatever is not JPEG, WebP or AVIF as JXL, so any other kind fails against its name.
            EXPECT_EQ(encodeFormatOfName(name.toStdString()),
                      loaded.kind == PictureKind::Jpeg   ? std::optional(EncodeFormat::Jpeg)
                      : loaded.kind == PictureKind::Webp ? std::optional(EncodeFormat::Webp)
                      : loaded.kind == PictureKind::Avif ? std::optional(EncodeFormat::Avif)
                                                         : std::optional(EncodeFormat::Jxl));
            // The goal is measured on the written file itself, by its length or by comparing its
            // pixels with the input's, and not taken from printed figures.
            if (QLatin1String(goal.option) == QLatin1String("--max-size"))
                EXPECT_LE(file.size(), 4u * 1024);
            else
                EXPECT_GE(structuralSimilarity(loadPhoto(readFile(input)).picture, loaded.picture), 0.97);
        }
    }
}

// A file whose format is chosen as it is converted claims the name in every format, so a second
// input of the same name but another extension is refused rather than left to overwrite or be
// overwritten depending on the formats chosen.
TEST_F(WebpAvifCliTest, BatchBestRefusesInputsThatCouldShareAnOutput) {
    // Both inputs have the base name "same", so whichever format is picked, their outputs could
    // collide.
    const QString png = put("same.png", encodePng(picture_));
    const QString bmp = put("same.bmp", encodeBmp(picture_));
    const QString out = path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const test::CliOutcome outcome = run({"batch", "--out", out, "--format", "best", "--min-ssim", "0.9", png, bmp});
    // One refused input is enough for exit code 1, even though the other one was converted.
    EXPECT_EQ(outcome.exitCode, 1);
    // The error names the second input, so the order on the command line decides which file keeps
    // the name.
    EXPECT_TRUE(outcome.errors.contains("[ERROR][OUTPUT NAME USED BY AN EARLIER FILE]" + bmp))
        << outcome.errors.toStdString();
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(written.isEmpty());
    // The first input's output must exist. Its extension is left open, because the format depends
    // on the search.
    EXPECT_TRUE(written.first().startsWith(QStringLiteral("same."))) << written.join(' ').toStdString();
}

} // namespace
} // namespace vistrel

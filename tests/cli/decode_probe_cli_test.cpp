// vistrel-cli decode and probe: loading by content, the compression probe's readouts, exit codes.
#include "core/bmp_writer.h"
#include "core/codec_texts.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"
#include "core/readout_texts.h"
#include "core/ssim.h"
#include "core/ssimulacra2.h"
#include "support/picture_makers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

using Outcome = test::CliOutcome;

// Gives each test an empty temporary folder, a way to put files there and a way to run the program
// in a chosen locale. Expected values are computed in this process with the same library
// functions, on picture_, and compared with what the program printed or wrote.
class DecodeProbeCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Returns the full path, so that a file can be made right inside an argument list.
    QString put(const QString& name, const Bytes& bytes) {
        writeFileAtomically(path(name), bytes);
        return path(name);
    }

    // Sets both variables: LC_ALL overrides LANG and the single LC_ categories, so the locale of
    // the machine running the tests has no say. By default numbers are printed with '.'.
    Outcome run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8")) {
        return test::runCli(arguments, {{QStringLiteral("LC_ALL"), locale}, {QStringLiteral("LANG"), locale}});
    }

    // Readouts by name. A name that was not printed reads as an empty string, so a comparison with
    // a real value fails instead of crashing; a repeated name keeps its last value.
    static QMap<QString, QString> fields(const QStringList& lines) { return test::fields(lines); }

    QTemporaryDir dir_;
    // Fixed arguments, so inputs written from it and references encoded from it belong to the same
    // picture.
    const Picture picture_ = test::makePhotoLikePicture(400, 300, 5);
};

TEST_F(DecodeProbeCliTest, DecodeWritesTheLoadedPictureAsBmp) {
    const QString png = put("picture.jpg", encodePng(picture_)); // a PNG whatever its name
    const Outcome outcome = run({"decode", png, path("out.bmp")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const Bytes written = readFile(path("out.bmp"));
    // Compared as file bytes, not just as pixels, so the BMP header counts too.
    EXPECT_EQ(written, encodeBmp(picture_));
}

TEST_F(DecodeProbeCliTest, ProbeJsonGivesTheReadoutsAsNumbers) {
    const QString jpg = put("p.jpg", encodeJpeg(picture_, {95, false}));
    // German writes a decimal comma. Running both forms in that locale shows that the JSON numbers
    // do not follow it, since a comma would break the parsing or the values.
    const Outcome text = run({"probe", jpg, "--quality", "50"}, QStringLiteral("de_DE.UTF-8"));
    const Outcome json = run({"probe", jpg, "--quality", "50", "--json"}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(json.exitCode, 0) << json.errors.toStdString();
    // One line for the whole object, so a script can read it line by line.
    ASSERT_EQ(json.lines.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(json.lines[0].toUtf8()).object();
    // The readouts of the text run are the reference for the JSON ones.
    const QMap<QString, QString> readouts = fields(text.lines);
    // toInt() gives 0 for a value that is not a number, so these checks also fail if a readout is
    // stored as text.
    EXPECT_EQ(object["kind"].toInt(), 1);
    EXPECT_EQ(object["width"].toInt(), 400);
    EXPECT_EQ(QString::number(object["bytes"].toInteger()), readouts["bytes"]);
    EXPECT_EQ(QString::number(object["output_kb"].toInt()), readouts["output"]);
    // JSON carries the value unrounded; brought to four decimals it has to give the text readout.
    // 0.98764 in JSON, for instance, goes with "0.9876".
    EXPECT_EQ(QString::number(object["ssim"].toDouble(), 'f', 4), readouts["ssim"]);
    EXPECT_EQ(object["quality"].toInt(), 50);
    // The ratio is input over output in percent, taken from the whole KB figures and not from the
    // byte counts: 90 KB in and 30 KB out give 300. The tolerance leaves room for the last digits
    // of the conversion to text and back.
    EXPECT_NEAR(object["ratio"].toDouble(), 100.0 * object["input_kb"].toInt() / object["output_kb"].toInt(), 1e-9);
    // A JSON number, where the text readout has a sentence with a percent sign.
    EXPECT_TRUE(object["difference"].isDouble());
}

TEST_F(DecodeProbeCliTest, FailuresExitWithOneAndTheMessage) {
    const QString gif = put("anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    // Starts with the JPEG signature FF D8 FF, so it is taken for a JPEG and fails in the decoder,
    // which is a different message from that of an unknown format.
    const QString garbage = put("bad.jpg", {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78});
    // The .jpg name must not help: the content matches no picture format.
    const QString unknown = put("text.jpg", {'h', 'e', 'l', 'l', 'o', '!'});
    // Each message is looked for as a part of stderr, so the program may add to it. The last two
    // cases fail on the file system and must name the file concerned: an input that is missing,
    // and an output whose folder does not exist.
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"decode", unknown, path("out.bmp")}, probe_texts::kNotSupported},
        {{"probe", unknown}, probe_texts::kNotSupported},
        {{"decode", gif, path("out.bmp")}, codec_texts::kGifErrorPrefix},
        {{"probe", gif}, codec_texts::kGifErrorPrefix},
        {{"decode", garbage, path("out.bmp")}, "JPEG error #"},
        {{"decode", path("missing.png"), path("out.bmp")}, "missing.png"},
        {{"decode", put("in.bmp", encodeBmp(picture_)), path("no/folder/out.bmp")}, "out.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains(c.message)) << outcome.errors.toStdString();
    }
    // Four of the calls above name this output; a failed decode must not leave even an empty file.
    EXPECT_FALSE(QFile::exists(path("out.bmp")));
}

TEST_F(DecodeProbeCliTest, UsageErrorsExitWithTwo) {
    const QString bmp = put("in.bmp", encodeBmp(picture_));
    // Covers missing and surplus file names, options without a value, values out of range or not
    // numbers, and options that exclude each other. --best-subsampling needs a goal, so it is
    // refused alone, with a fixed quality, and beside a fixed subsampling. A size is a whole
    // number of KB from 1, without a unit. "0,9" is refused because input takes '.' alone, and
    // "nan" because it would slip through a range test: it is neither below 0 nor above 1.
    const QStringList cases[] = {
        {"decode", bmp},
        {"decode", bmp, path("a.bmp"), path("b.bmp")},
        {"probe"},
        {"probe", bmp, "--quality"},
        {"probe", bmp, "--quality", "high"},
        {"probe", bmp, "--quality", "101"},
        {"probe", bmp, "--quality", "-1"},
        {"probe", bmp, "--progressive", "--baseline"},
        {"probe", bmp, "--subsampling"},
        {"probe", bmp, "--subsampling", "411"},
        {"probe", bmp, "--subsampling", "4:4:4"},
        {"probe", bmp, "--best-subsampling"},
        {"probe", bmp, "--quality", "50", "--best-subsampling"},
        {"probe", bmp, "--max-size", "10", "--best-subsampling", "--subsampling", "444"},
        {"probe", bmp, bmp},
        // The quality, a size and an SSIM exclude one another.
        {"probe", bmp, "--quality", "50", "--max-size", "10"},
        {"probe", bmp, "--quality", "50", "--min-ssim", "0.9"},
        {"probe", bmp, "--max-size", "10", "--min-ssim", "0.9"},
        {"probe", bmp, "--max-size", "0"},
        {"probe", bmp, "--max-size", "-4"},
        {"probe", bmp, "--max-size", "1.5"},
        {"probe", bmp, "--max-size", "10KB"},
        {"probe", bmp, "--min-ssim", "1.01"},
        {"probe", bmp, "--min-ssim", "-0.1"},
        {"probe", bmp, "--min-ssim", "0,9"},
        {"probe", bmp, "--min-ssim", "nan"},
        {"probe", bmp, "--min-ssim", "high"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains("usage")) << outcome.errors.toStdString();
    }
}

TEST_F(DecodeProbeCliTest, ProbePrintsTheReadoutsAndWritesTheOutputs) {
    // Kept for its length, from which the expected input size is worked out below.
    const Bytes source = encodeBmp(picture_);
    const QString bmp = put("in.bmp", source);
    const Outcome outcome = run({"probe", bmp, "--quality", "60", "--jpeg", path("out.jpg"), "--export-bmp",
                                 path("out.bmp"), "--export-png", path("out.png")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // No "quality" line: the quality was given, not chosen.
    const QStringList names = {"kind",  "size",       "input", "output", "bytes",
                               "colour", "ratio", "difference", "ssim",  "score"};
    // Asserted before the loop, which reads outcome.lines by the indexes of names and would run
    // past the end of a shorter output.
    ASSERT_EQ(outcome.lines.size(), names.size()) << outcome.lines.join('\n').toStdString();
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_TRUE(outcome.lines[i].startsWith(names[i] + ": ")) << outcome.lines[i].toStdString();

    const auto f = fields(outcome.lines);
    const Bytes jpeg = readFile(path("out.jpg"));
    // Whole KB, rounded down: 2047 bytes count as 1.
    const int inputKb = int(source.size() / 1024);
    const int outputKb = int(jpeg.size() / 1024);
    // The file must be exactly what the encoder gives at the quality asked for, progressive being
    // the default.
    EXPECT_EQ(jpeg, encodeJpeg(picture_, {60, true}));
    EXPECT_EQ(f["kind"], "3");
    EXPECT_EQ(f["size"], "400x300");
    EXPECT_EQ(f["input"], QString::number(inputKb));
    EXPECT_EQ(f["output"], QString::number(outputKb));
    EXPECT_EQ(f["bytes"], QString::number(jpeg.size()));
    EXPECT_EQ(f["colour"], "lime");
    // Worked out from the rounded KB figures, like the program's. The result is optional, empty
    // when there is no ratio; this picture is large enough to have one. The C locale matches the
    // one run() sets.
    EXPECT_EQ(f["ratio"], *ratioText(inputKb, outputKb, QLocale::c()));
    EXPECT_TRUE(f["difference"].startsWith(probe_texts::kDifferencePrefix));
    // What a viewer would see of the JPEG. The SSIM compares the input with it, and both exports
    // have to hold it, not the picture that was read.
    const Picture output = decodeJpeg(jpeg);
    const double ssim = structuralSimilarity(picture_, output);
    // Strictly between the bounds, so a comparison of the picture with itself, which gives 1, or
    // with something unrelated would be noticed.
    EXPECT_GT(ssim, 0.5);
    EXPECT_LT(ssim, 1.0);
    EXPECT_EQ(f["ssim"], QString::number(ssim, 'f', 4));
    EXPECT_EQ(loadPicture(path("out.bmp")), output);
    EXPECT_EQ(loadPicture(path("out.png")), output);
}

TEST_F(DecodeProbeCliTest, ProbeDefaultsToProgressiveQuality74AndWritesTheEncodingAsked) {
    const QString bmp = put("in.bmp", encodeBmp(picture_));
    // The first three encodings are given as a bool, which stands for progressive or not. The full
    // form lists progressive, optimised and subsampling; without --subsampling it is 4:2:0.
    const struct {
        QStringList flags;
        JpegEncoding encoding;
    } cases[] = {
        {{}, true},
        {{"--progressive"}, true},
        {{"--baseline"}, false},
        {{"--baseline", "--optimize"}, JpegEncoding{false, true, ChromaSubsampling::S420}},
        {{"--optimize", "--subsampling", "444"}, JpegEncoding{true, true, ChromaSubsampling::S444}},
        {{"--baseline", "--subsampling", "422"}, JpegEncoding{false, false, ChromaSubsampling::S422}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        // Removed before each run, or a run that wrote nothing could pass on the file of the case
        // before.
        QFile::remove(path("p.jpg"));
        const Outcome outcome = run(QStringList{"probe", bmp, "--jpeg", path("p.jpg")} + c.flags);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // No quality was given, so 74 is the program's own default.
        EXPECT_EQ(readFile(path("p.jpg")), encodeJpeg(picture_, {74, c.encoding}));
    }
}

TEST_F(DecodeProbeCliTest, ProbeReadoutsFollowTheUsersLocaleAndSmallFilesKeepNoRatio) {
    // A flat picture: a tiny JPEG (0 KB, so no ratio) that decodes exactly.
    const QString flat = put("flat.png", encodePng(test::makeSolidPicture(64, 64, 128, 128, 128)));
    // The picture has a single colour and the quality is the highest, so nothing is lost and the
    // exact readouts below can be written down.
    const Outcome outcome = run({"probe", flat, "--quality", "100"}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const auto f = fields(outcome.lines);
    EXPECT_EQ(f["kind"], "4");
    // Under 1024 bytes, which rounds down to 0 KB. The ratio would divide by it, hence the "not
    // available" text two lines on.
    EXPECT_EQ(f["output"], "0");
    EXPECT_EQ(f["colour"], "yellow");
    EXPECT_EQ(f["ratio"], probe_texts::kNotAvailable);
    // The spelling is the one the program prints and has to match letter for letter. The comma
    // comes from the German locale.
    EXPECT_EQ(f["difference"], "Input/Output visual diference: 0,00%");
    EXPECT_EQ(f["ssim"], "1.0000"); // a '.' for scripts, whatever the locale
}

// The output of a probe run with a goal: the chosen quality, and the JPEG it wrote.
struct GoalProbe {
    // 0 is no valid quality. A missing or unreadable quality line also gives 0, which the range
    // checks in the tests then catch.
    int quality = 0;
    Bytes jpeg;
    // All readouts of the run, by name.
    QMap<QString, QString> fields;
};

TEST_F(DecodeProbeCliTest, GoalsChooseTheQualityAtTheEdgeOfTheGoal) {
    const QString bmp = put("in.bmp", encodeBmp(picture_));
    // Runs the probe with a goal and returns what it chose. It has a return value, so it can use
    // EXPECT but not ASSERT, which returns void; after a failure it still hands back a result for
    // the caller to check.
    const auto probe = [&](const QStringList& goal, const QStringList& flags) {
        QStringList arguments = QStringList{"probe", bmp, "--jpeg", path("goal.jpg")} + goal + flags;
        // An old file must not stand in for one this run failed to write.
        QFile::remove(path("goal.jpg"));
        const Outcome outcome = run(arguments);
        GoalProbe result;
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.toStdString(); // goal reached: no notice
        // The quality line is the last, after the SSIM and the score.
        const qsizetype ssimLine = outcome.lines.indexOf(QRegularExpression("ssim: .*"));
        // The position and the count are tested first, and && stops there, so the two following
        // lines are read just when they exist.
        EXPECT_TRUE(ssimLine >= 0 && ssimLine + 3 == outcome.lines.size() &&
                    outcome.lines[ssimLine + 1].startsWith("score: ") &&
                    outcome.lines[ssimLine + 2].startsWith("quality: "))
            << outcome.lines.join('\n').toStdString();
        result.fields = fields(outcome.lines);
        result.quality = result.fields["quality"].toInt();
        result.jpeg = readFile(path("goal.jpg"));
        return result;
    };
    // The goals are measured on the files written with the encoder asked for.
    const struct {
        QStringList flags;
        JpegEncoding encoding;
    } encoders[] = {
        {{}, true},
        {{"--baseline"}, false},
        {{"--baseline", "--optimize", "--subsampling", "444"}, JpegEncoding{false, true, ChromaSubsampling::S444}},
        {{"--subsampling", "422"}, JpegEncoding{true, false, ChromaSubsampling::S422}},
    };

    for (const auto& e : encoders) {
        SCOPED_TRACE(e.flags.join(' ').toStdString());
        // Encodes afresh for each call. The signed 64-bit result compares with kb * 1024 without
        // mixing signed and unsigned.
        const auto size = [&](int quality) {
            return std::int64_t(encodeJpeg(picture_, {quality, e.encoding}).size());
        };
        // Two limits: the size of quality 40 rounded up to whole KB, that of 80 rounded down.
        for (const std::int64_t kb : {(size(40) + 1023) / 1024, size(80) / 1024}) {
            SCOPED_TRACE(kb);
            // With 20000 bytes at quality 40 the first limit is 21023 / 1024 = 20 KB, or 20480
            // bytes, so 40 fits. With 50000 bytes at quality 80 the second is 48 KB, or 49152
            // bytes, so 80 is just too large.
            const GoalProbe result = probe({"--max-size", QString::number(kb)}, e.flags);
            const int q = result.quality;
            ASSERT_TRUE(q >= 1 && q <= 100) << q;
            EXPECT_EQ(result.jpeg, encodeJpeg(picture_, {q, e.encoding}));
            EXPECT_LE(std::int64_t(result.jpeg.size()), kb * 1024);
            // The file fits and that of the next quality does not, so q is at the upper edge of
            // the limit. At 100 there is no next quality to try.
            EXPECT_TRUE(q == 100 || size(q + 1) > kb * 1024) << q;
            EXPECT_EQ(result.fields["bytes"], QString::number(result.jpeg.size()));
        }
    }

    // The goals on likeness are tried with the first and the third encoder, which differ in
    // progression, optimisation and subsampling.
    for (const auto& e : {encoders[0], encoders[2]}) {
        SCOPED_TRACE(e.flags.join(' ').toStdString());
        // Measures as the probe must: on the picture decoded from the file, not on figures from
        // the encoder.
        const auto ssim = [&](int quality) {
            return structuralSimilarity(picture_, decodeJpeg(encodeJpeg(picture_, {quality, e.encoding})));
        };
        for (const double goal : {0.9, 0.98}) {
            SCOPED_TRACE(goal);
            const GoalProbe result = probe({"--min-ssim", QString::number(goal)}, e.flags);
            const int q = result.quality;
            ASSERT_TRUE(q >= 1 && q <= 100) << q;
            EXPECT_EQ(result.jpeg, encodeJpeg(picture_, {q, e.encoding}));
            EXPECT_GE(ssim(q), goal) << q;
            // A likeness goal looks for the smallest quality that reaches it, the opposite end
            // from a size limit: q reaches the goal and q - 1 falls short. Quality 1 has nothing
            // below it.
            EXPECT_TRUE(q == 1 || ssim(q - 1) < goal) << q;
            EXPECT_EQ(result.fields["ssim"], QString::number(ssim(q), 'f', 4));
        }
        // A score goal is searched the same way, on the perceptual score.
        const auto score = [&](int quality) {
            // Same encoding and decoding as for the SSIM, with the other measure.
            return ssimulacra2(picture_, decodeJpeg(encodeJpeg(picture_, {quality, e.encoding})));
        };
        for (const double goal : {40.0, 65.0}) {
            SCOPED_TRACE(goal);
            const GoalProbe result = probe({"--min-score", QString::number(goal)}, e.flags);
            const int q = result.quality;
            ASSERT_TRUE(q >= 1 && q <= 100) << q;
            EXPECT_EQ(result.jpeg, encodeJpeg(picture_, {q, e.encoding}));
            EXPECT_GE(score(q), goal) << q;
            // The lower edge again: one quality less must miss the goal.
            EXPECT_TRUE(q == 1 || score(q - 1) < goal) << q;
            // The score is printed with two decimals, the SSIM with four.
            EXPECT_EQ(result.fields["score"], QString::number(score(q), 'f', 2));
        }
    }
}

// With --best-subsampling the probe writes the file of the subsampling the search chose and
// names it on a last line.
TEST_F(DecodeProbeCliTest, BestSubsamplingWritesTheChosenSubsamplingsFile) {
    const QString bmp = put("in.bmp", encodeBmp(picture_));
    // One goal that limits the size and one that asks for likeness, since the search looks for
    // opposite ends in the two.
    for (const QStringList& goal : {QStringList{"--max-size", "20"}, QStringList{"--min-ssim", "0.95"}}) {
        SCOPED_TRACE(goal.join(' ').toStdString());
        QFile::remove(path("best.jpg"));
        const Outcome outcome = run(QStringList{"probe", bmp, "--best-subsampling", "--jpeg", path("best.jpg")} + goal);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        ASSERT_FALSE(outcome.lines.isEmpty());
        // The emptiness check before this matters, as last() on an empty list is not allowed.
        ASSERT_TRUE(outcome.lines.last().startsWith("subsampling: ")) << outcome.lines.join('\n').toStdString();
        // Skips "subsampling: ", which is 13 characters with its space, and parses the rest. The
        // result is empty if the program printed a name the library does not know.
        const std::optional<ChromaSubsampling> chosen =
            parseSubsampling(outcome.lines.last().mid(13).toStdString());
        ASSERT_TRUE(chosen.has_value());
        const int q = fields(outcome.lines)["quality"].toInt();
        // Encoding again with the printed quality and subsampling has to give the same bytes, so
        // the readouts describe the file that was really written.
        EXPECT_EQ(readFile(path("best.jpg")), encodeJpeg(picture_, {q, JpegEncoding{true, false, *chosen}}));
    }
}

TEST_F(DecodeProbeCliTest, UnreachableGoalsProbeAtTheNearestEndWithANotice) {
    const Picture noisy = test::makePhotoLikePicture(640, 480, 11);
    const QString bmp = put("noisy.bmp", encodeBmp(noisy));
    ASSERT_GT(encodeJpeg(noisy, {1, true}).size(), 1024u); // not even quality 1 fits in 1 KB

    // A size that even the lowest quality exceeds ends at 1; a likeness that even the highest does
    // not reach ends at 100. An SSIM of exactly 1 stands for a perfect copy, which this picture
    // does not survive as a JPEG.
    const struct {
        QStringList goal;
        const char* quality;
        const char* notice;
    } cases[] = {
        {{"--max-size", "1"}, "1", "quality 1 is still larger than 1 KB"},
        {{"--min-ssim", "1"}, "100", "quality 100 does not reach SSIM 1.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal.join(' ').toStdString());
        QFile::remove(path("end.jpg"));
        const Outcome outcome = run(QStringList{"probe", bmp, "--jpeg", path("end.jpg")} + c.goal);
        // A missed goal is no failure: the probe still gives its readouts and its file, and says
        // so on stderr alone.
        EXPECT_EQ(outcome.exitCode, 0);
        // trimmed() takes off the line end. The notice has to be all there is on stderr.
        EXPECT_EQ(outcome.errors.trimmed(), QString::fromLatin1(c.notice));
        const auto f = fields(outcome.lines);
        EXPECT_EQ(f["quality"], c.quality);
        // The file belongs to the quality the program fell back to.
        EXPECT_EQ(readFile(path("end.jpg")), encodeJpeg(noisy, {f["quality"].toInt(), true}));
        EXPECT_TRUE(f.contains("difference") && f.contains("ssim"));
    }
}

} // namespace
} // namespace vistrel

// vistrel-cli on standard streams and a settings file that are not what they should be: an
// output closed by the caller, an endless input, a FIFO where the settings file belongs. Each
// ends at once with a clear outcome instead of success, a hang or a growing process.
#include "core/jpeg_codec.h"
#include "core/safe_file.h"
#include "core/settings_store.h"
#include "imaging/font_record.h"

#include "bench_measure.h"
#include "picture_makers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Starts the program with unusual standard streams or with a FIFO where it expects a regular file,
// then checks the exit code, the message and, for endless input, the time and memory used. Setup
// writes a small JPEG and an empty settings folder, which run hands to the program so that the
// user's own settings play no part. run can also connect a file to standard input or close
// standard output. The FIFOs have no writer, so a plain blocking open for reading would never
// return.
class StandardStreamsCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        writeFileAtomically(path("in.jpg"), encodeJpeg(test::makeGradientPicture(24, 16), {85, false}));
        ASSERT_TRUE(QDir().mkpath(path("config")));
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    test::CliOutcome run(const QStringList& arguments, const QByteArray& stdinPath = {}, bool closedStdout = false) {
        std::vector<QByteArray> bytes;
        // Arguments go to the program as bytes, in the encoding used for file names.
        for (const QString& argument : arguments)
            bytes.push_back(QFile::encodeName(argument));
        return test::runProgram(QByteArray(VISTREL_CLI), bytes, {{QStringLiteral("XDG_CONFIG_HOME"), path("config")}},
                                stdinPath, closedStdout);
    }
    QTemporaryDir dir_;
};

TEST_F(StandardStreamsCli, AClosedStandardOutputFailsEveryCommandThatPrints) {
    // The batch case needs an existing output folder, so that the closed stream is its only cause
    // of failure.
    ASSERT_TRUE(QDir().mkpath(path("out")));
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"probe", path("in.jpg")}, 1},
        {{"probe", path("in.jpg"), "--json"}, 1},
        {{"exif", path("in.jpg")}, 1},
        {{"graph", path("in.jpg")}, 1},
        {{"batch", "--out", path("out"), "--json", path("in.jpg")}, 1},
        {{"--version"}, 1},
        {{"--version", "--verbose"}, 1},
        // Nothing to print: the closed output plays no part.
        {{"decode", path("in.jpg"), path("out.bmp")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const test::CliOutcome outcome = run(c.arguments, {}, true);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        // For the --version cases only the exit code is checked, not the message.
        if (c.exitCode == 1 && c.arguments.front() != QStringLiteral("--version"))
            EXPECT_TRUE(outcome.errors.contains(QStringLiteral("Cannot write to standard output."))) << outcome.errors.toStdString();
    }
    // The closed output's number is not handed to the output file: it holds the picture only.
    const test::CliOutcome probe = run({"probe", path("in.jpg"), "--output", path("probe.jpg")}, {}, true);
    EXPECT_EQ(probe.exitCode, 1);
    // FF D8 are the two bytes that begin a JPEG; the next check looks for a printed readout in the
    // file.
    EXPECT_TRUE(test::readAll(path("probe.jpg")).startsWith("\xFF\xD8"));
    EXPECT_FALSE(test::readAll(path("probe.jpg")).contains("kind:"));
}

TEST_F(StandardStreamsCli, EndlessStandardInputIsRefusedWithinTheBudget) {
    // The time of ended children adds up over the whole test process, so earlier programs' share
    // is taken off below.
    const double before = test::cpuSeconds(RUSAGE_CHILDREN);
    // "-" names standard input, and /dev/zero delivers bytes without end, so the program must stop
    // reading by its own limit.
    const test::CliOutcome outcome = run({"probe", "-"}, "/dev/zero");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("Cannot read file \"-\". The input is larger than")))
        << outcome.errors.toStdString();
    EXPECT_LT(test::cpuSeconds(RUSAGE_CHILDREN) - before, 5.0);
    // A peak is a maximum and not a sum, so there is no earlier value to subtract; the bound holds
    // for the largest child so far.
    EXPECT_LT(test::peakMegabytes(RUSAGE_CHILDREN), test::memoryBoundMegabytes(600));
    // A picture on standard input still loads.
    const test::CliOutcome picture = run({"probe", "-"}, QFile::encodeName(path("in.jpg")));
    EXPECT_EQ(picture.exitCode, 0) << picture.errors.toStdString();
    EXPECT_TRUE(picture.lines.contains(QStringLiteral("size: 24x16")));
}

TEST_F(StandardStreamsCli, AFifoAtTheSettingsFileIsAWarningNotAHang) {
    ASSERT_TRUE(QDir().mkpath(path("config/VSTL6")));
    // Takes the place of the settings file below the folder that run passes as XDG_CONFIG_HOME.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("config/VSTL6/VSTL6.ini")).constData(), 0600), 0);
    for (const QStringList& arguments :
         {QStringList{"stamp", path("in.jpg"), path("stamped.bmp")}, QStringList{"exif", path("in.jpg")},
          QStringList{"decode", path("in.jpg"), path("stamped.png")}}) {
        SCOPED_TRACE(arguments.front().toStdString());
        const test::CliOutcome outcome = run(arguments);
        // The FIFO is in place during these three runs, yet each must succeed, as none of them
        // passes --settings.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    }
    // The command line reads the settings only when asked to.
    const test::CliOutcome exif = run({"exif", path("in.jpg"), "--settings"});
    // The library's own text with the path filled in is expected, so rewording the constant does
    // not break the test.
    EXPECT_TRUE(exif.errors.contains(QStringLiteral("warning: ") +
                                     QString::fromLatin1(settings_texts::kNotARegularFile).arg(path("config/VSTL6/VSTL6.ini"))))
        << exif.errors.toStdString();
}

TEST_F(StandardStreamsCli, AFifoAtTheFontRecordIsAWarningAndTheDefaultFont) {
    ASSERT_TRUE(QDir().mkpath(path("program")));
    const QString record = path("program/font.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    // Built by hand because run sets only the settings folder, and this test must also name the
    // program folder that holds the record.
    std::vector<QByteArray> arguments;
    for (const QString& argument : {QStringLiteral("stamp"), path("in.jpg"), path("stamped.bmp")})
        arguments.push_back(QFile::encodeName(argument));
    const test::CliOutcome outcome =
        test::runProgram(QByteArray(VISTREL_CLI), arguments,
                         {{QStringLiteral("XDG_CONFIG_HOME"), path("config")},
                          {QStringLiteral("VISTREL_PROGRAM_DIR"), path("program")}});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QString::fromLatin1(font_record_texts::kNotARegularFile).arg(record)))
        << outcome.errors.toStdString();
    // The warning does not stop the work: the stamped picture is still written.
    EXPECT_TRUE(QFileInfo(path("stamped.bmp")).isFile());
}

} // namespace
} // namespace vistrel

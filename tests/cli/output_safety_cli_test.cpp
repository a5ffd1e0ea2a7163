// What the picture-writing subcommands may write: never one of their inputs, always the format
// the output name says, and standard input and output for "-".
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "picture_makers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

using test::readAll;

using test::bytesOf;

// Runs the built vistrel-cli on files in a temporary folder that each test gets afresh, then
// judges the exit status, the error text and the bytes left on disk. SetUp writes one picture as
// a.bmp and a.jpg, and the tests hand those paths to run in different roles. Expected outputs come
// from calling the same encoders in the test process, so the comparisons are byte for byte and
// rely on an encoder giving equal bytes for equal input. Status 1 stands for a refused output, 2
// for a usage error.
class OutputSafetyCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        picture_ = test::makePhotoLikePicture(48, 32, 3);
        writeFile(path("a.bmp"), bytesOf(encodeBmp(picture_)));
        writeFile(path("a.jpg"), bytesOf(encodeJpeg(picture_, {90, false})));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The ASSERT returns from this function alone, so a caller goes on after a file that could not
    // be opened, though the test is already marked failed.
    static void writeFile(const QString& at, const QByteArray& bytes) {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Takes the path of a file for standard input, not its contents. The configuration folder is
    // moved into the temporary one, so the settings of whoever runs the tests cannot change an
    // output; a test that wants settings writes them under config.
    test::CliOutcome run(const QStringList& arguments, const QByteArray& stdinPath = {}) {
        std::vector<QByteArray> bytes;
        for (const QString& argument : arguments)
            bytes.push_back(QFile::encodeName(argument));
        return test::runProgram(QByteArray(VISTREL_CLI), bytes,
                                {{QStringLiteral("XDG_CONFIG_HOME"), path("config")}}, stdinPath);
    }

    QTemporaryDir dir_;
    Picture picture_;
};

TEST_F(OutputSafetyCliTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    ASSERT_TRUE(QFile::link(path("a.bmp"), path("link.bmp")));
    // A hard link has a canonical path of its own, so resolving names is enough to catch link.bmp
    // but not hard.bmp; that one shows only by comparing the identity of the files.
    ASSERT_EQ(::link(QFile::encodeName(path("a.bmp")).constData(), QFile::encodeName(path("hard.bmp")).constData()), 0);
    // Read once before the loop: the cases share both inputs, and each case is compared with these
    // first bytes.
    const QByteArray bmp = readAll(path("a.bmp"));
    const QByteArray jpeg = readAll(path("a.jpg"));
    const QStringList cases[] = {
        {"decode", path("a.bmp"), path("a.bmp")},
        {"decode", path("a.bmp"), path("link.bmp")},
        {"decode", path("a.bmp"), path("hard.bmp")},
        {"decode", path("a.bmp"), dir_.path() + "/./a.bmp"},
        {"resize", "10", "10", path("a.bmp"), path("a.bmp")},
        {"effect", "invert", path("a.bmp"), path("link.bmp")},
        {"probe", path("a.jpg"), "--jpeg", path("a.jpg")},
        // Nothing is written when any output is refused, whatever its place.
        {"probe", path("a.jpg"), "--jpeg", path("fresh.jpg"), "--export-bmp", path("a.jpg")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::CliOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains("It is one of the input files")) << outcome.errors.toStdString();
        EXPECT_EQ(readAll(path("a.bmp")), bmp);
        EXPECT_EQ(readAll(path("a.jpg")), jpeg);
    }
    // fresh.jpg comes before the refused a.jpg on its command line, so its absence shows that the
    // outputs are checked before the first one is written.
    EXPECT_FALSE(QFileInfo::exists(path("fresh.jpg")));
}

TEST_F(OutputSafetyCliTest, TheOutputExtensionChoosesTheFormat) {
    QDir().mkpath(path("config/VSTL6"));
    // Both values differ from the defaults expected below (74, progressive), so the bytes of an
    // output tell which source the program used.
    writeFile(path("config/VSTL6/VSTL6.ini"), "[VSTL6]\nq=35\nprogressive=0\n");
    const Picture loaded = loadPicture(path("a.bmp"));
    const struct {
        const char* name;
        PictureKind kind;
    } cases[] = {
        {"out.bmp", PictureKind::Bmp}, {"out.PNG", PictureKind::Png}, {"out.jpg", PictureKind::Jpeg},
        {"out.jpeg", PictureKind::Jpeg},
    };
    // The name out.PNG covers an extension in capitals. The kind is read from the written bytes,
    // so a BMP under a .png name would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliOutcome outcome = run({"decode", path("a.bmp"), path(c.name)});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QByteArray written = readAll(path(c.name));
        EXPECT_EQ(sniffKind(ByteView(reinterpret_cast<const std::uint8_t*>(written.constData()), std::size_t(written.size()))), c.kind);
        if (c.kind == PictureKind::Jpeg) {
            // The documented defaults unless the settings are asked for; --quality wins over both.
            EXPECT_EQ(written, bytesOf(encodeJpeg(loaded, {74, true})));
            // Quality and progressive are settled separately. With --quality 50 alone the
            // progressive default stays, giving {50, true}; with --settings added, the file's
            // progressive=0 applies while its q=35 gives way, giving {50, false}.
            const struct {
                QStringList extra;
                JpegEncodeSettings expected;
            } runs[] = {{{"--settings"}, {35, false}}, {{"--quality", "50"}, {50, true}},
                        {{"--settings", "--quality", "50"}, {50, false}}};
            // These runs write over the output of the run before, which is allowed because that
            // file is not one of their inputs.
            for (const auto& r : runs) {
                ASSERT_EQ(run(QStringList{"decode", path("a.bmp"), path(c.name)} + r.extra).exitCode, 0);
                EXPECT_EQ(readAll(path(c.name)), bytesOf(encodeJpeg(loaded, r.expected))) << r.extra.join(' ').toStdString();
            }
        } else
            EXPECT_EQ(loadPicture(path(c.name)), loaded);
    }

    // Another extension is a usage error found before the input is read (a FIFO would block).
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600), 0);
    // Nothing ever writes to the pipe, so a program that opened it for reading would hang instead
    // of returning status 2. The cases take in both an unknown extension and a name with none.
    for (const QStringList& arguments :
         {QStringList{"decode", path("pipe.bmp"), path("out.gif")}, QStringList{"resize", "5", "5", path("pipe.bmp"), path("out")},
          QStringList{"effect", "invert", path("pipe.bmp"), path("out.tif")}, QStringList{"stamp", path("pipe.bmp"), path("out.heic")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::CliOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains(".bmp, .png, .jpg, .jpeg, .webp, .avif or .jxl")) << outcome.errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("out.gif")));
}

TEST_F(OutputSafetyCliTest, DashReadsStandardInputAndWritesStandardOutput) {
    const QByteArray stdinPath = QFile::encodeName(path("a.jpg"));
    test::CliOutcome outcome = run({"decode", "-", "-"}, stdinPath);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // With "-" there is no extension to choose a format from, and decode then writes BMP, even
    // though the input here is a JPEG.
    EXPECT_EQ(outcome.output, bytesOf(encodeBmp(loadPicture(path("a.jpg")))));

    outcome = run({"resize", "12", "8", "-", path("small.png")}, stdinPath);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(loadPicture(path("small.png")).width(), 12);

    // The probe's JPEG on standard output; its readouts move to standard error.
    outcome = run({"probe", "-", "--quality", "60", "--baseline", "--jpeg", "-"}, stdinPath);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // Equality over the whole stream matters: a single readout line mixed into standard output
    // would spoil the JPEG for the next program in a pipe.
    EXPECT_EQ(outcome.output, bytesOf(encodeJpeg(loadPicture(path("a.jpg")), {60, false})));
    EXPECT_TRUE(outcome.errors.contains("kind: 1")) << outcome.errors.toStdString();
}

} // namespace
} // namespace vistrel

// vistrel-cli stamp: the copyright stamp on a file, with the font record of the program folder.
#include "core/picture_file.h"
#include "imaging/contrast_colour.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

#include <set>

#include <sys/stat.h>

namespace vistrel {
namespace {

// Stamps small single-colour bitmaps with the program and finds the text by comparing pixels
// before and after. writeInput saves the bitmap and also returns it, runStamp points the program
// at a private folder that may hold a font record, and changes reduces the difference to a count,
// some limits and a set of colours. Tests can therefore check place and colour without a stored
// reference image. The last tests cover an unchanged picture, wrong command lines and unreadable
// input.
class StampCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(programDir()));
    }
    QString programDir() const { return dir_.filePath("program"); }
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    void writeRecord(const QByteArray& value) {
        // The file is flushed and closed when `record` goes out of scope, so the record is
        // complete before the program starts.
        QFile record(programDir() + "/font.ini");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("[font]\r\nFont=" + value + "\r\n");
    }
    Picture writeInput(int width, int height, Rgb colour) {
        Picture picture(width, height);
        // Fill takes blue first, the same order in which changes reads the bytes of a pixel.
        picture.fill(colour.blue, colour.green, colour.red);
        writeBmpFile(file("in.bmp"), picture);
        return picture;
    }
    test::CliOutcome runStamp(const QStringList& arguments) {
        return test::runCli(QStringList{"stamp"} + arguments, {{QStringLiteral("VISTREL_PROGRAM_DIR"), programDir()}});
    }

    QTemporaryDir dir_;
};

// The bounding box of changed pixels and the colours they took.
struct Changes {
    // Starting values for a minimum and maximum search. With no changed pixel they stay as they
    // are and lower-limit checks pass on their own, so tests check the count as well.
    int count = 0, minX = INT32_MAX, minY = INT32_MAX, maxY = -1;
    std::set<std::int32_t> colours;
};

// Walks the size of `before`, so `after` must be at least as large.
Changes changes(const Picture& before, const Picture& after) {
    Changes c;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const std::uint8_t* a = before.at(x, y);
            const std::uint8_t* b = after.at(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
            // The pixel bytes are blue, green, red and Rgb takes red first, hence the reversed
            // indices.
            c.colours.insert(colourOfRgb(Rgb{b[2], b[1], b[0]}));
        }
    return c;
}

TEST_F(StampCliTest, DefaultsStampTheDefaultTextUpLeftInTheRecordFont) {
    writeRecord("DejaVu Sans,0,255,12,1");
    const Picture input = writeInput(200, 60, Rgb{20, 40, 60});
    const test::CliOutcome result = runStamp({file("in.bmp"), file("out.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const Picture output = loadPicture(file("out.bmp"));
    // Size comes first, because changes reads the output at each position of the input.
    ASSERT_EQ(output.width(), 200);
    ASSERT_EQ(output.height(), 60);
    const Changes c = changes(input, output);
    EXPECT_GT(c.count, 50);
    EXPECT_GE(c.minX, 5);
    EXPECT_GE(c.minY, 5);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; with the margin of 5 and 8 to
    // spare, the text must end above row 29.
    EXPECT_LT(c.maxY, 5 + 16 + 8) << "a 12-point cell at 96 dots per inch";
    // The record's 255 is 0x0000FF. A set of exactly one colour also means that the letters have
    // no blended edge pixels.
    EXPECT_EQ(c.colours, std::set<std::int32_t>{0x0000FF});
}

TEST_F(StampCliTest, FifoAtTheFontRecordIsNotWaitedOn) {
    // Nobody writes the FIFO: opening it to read would wait for ever. It counts as no record.
    ASSERT_EQ(::mkfifo(QFile::encodeName(programDir() + "/font.ini").constData(), 0600), 0);
    const Picture input = writeInput(200, 60, Rgb{20, 40, 60});
    const test::CliOutcome result = runStamp({file("in.bmp"), file("out.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Only the presence of a stamp is checked, as no record says which font or colour to expect.
    EXPECT_GT(changes(input, loadPicture(file("out.bmp"))).count, 50);
}

TEST_F(StampCliTest, TextPositionAndAutoColourOptions) {
    writeRecord("DejaVu Sans,0,255,12,0");
    const Picture input = writeInput(120, 80, Rgb{150, 100, 50});
    const test::CliOutcome result =
        runStamp({file("in.bmp"), file("out.bmp"), "--text", "Qy", "--position", "2", "--auto-colour"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const Changes c = changes(input, loadPicture(file("out.bmp")));
    EXPECT_GT(c.count, 10);
    // Position 2 is at the bottom: 80 rows less a 16-pixel cell and a margin of 5 leave row 59 as
    // the highest allowed.
    EXPECT_GE(c.minY, 80 - 16 - 5);
    // Each channel lies 128 from the background's, wrapping at 256: 150 + 128 = 278 gives 22, 100
    // gives 228 and 50 gives 178. The record's own 255 must not appear.
    EXPECT_EQ(c.colours, std::set<std::int32_t>{colourOfRgb(Rgb{22, 228, 178})});
}

TEST_F(StampCliTest, PositionOtherThanOneOrTwoWritesThePictureUnchanged) {
    const Picture input = writeInput(64, 32, Rgb{1, 2, 3});
    // An unknown position number is not a usage error: the run succeeds and still writes the
    // output.
    const test::CliOutcome result = runStamp({file("in.bmp"), file("out.bmp"), "--position", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(loadPicture(file("out.bmp")) == input);
}

TEST_F(StampCliTest, UsageErrorsExitTwoAndBadInputExitsOne) {
    // The input exists and is valid, so the failures below come from the arguments and not from
    // the file.
    writeInput(16, 16, Rgb{});
    const QStringList usage[] = {
        {file("in.bmp")},
        {file("in.bmp"), file("out.bmp"), "--position", "x"},
        {file("in.bmp"), file("out.bmp"), "--text"},
        {file("in.bmp"), file("out.bmp"), "--colour"},
        {file("in.bmp"), file("out.bmp"), file("third.bmp")},
    };
    for (const QStringList& arguments : usage)
        EXPECT_EQ(runStamp(arguments).exitCode, 2) << arguments.join(' ').toStdString();

    QFile junk(file("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closed by hand because `junk` is still in scope when the program reads the file.
    junk.close();
    const test::CliOutcome result = runStamp({file("junk.bmp"), file("out.bmp")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.errors.isEmpty());
    // Covers the usage errors above as well, since they name the same output.
    EXPECT_FALSE(QFile::exists(file("out.bmp")));
}

} // namespace
} // namespace vistrel

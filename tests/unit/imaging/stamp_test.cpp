/*
 * Draws a short text into small one-colour pictures and compares each with its untouched copy
 * pixel by pixel, so position, size, colour and clipping are judged from what changed. An
 * environment first makes the Qt application; the helpers then build a picture and gather the
 * differences as a count, a bounding box and a tally of colours. The font goes in by reference and
 * is both input and result: a sampled colour or a font record is written back into it. The record
 * tests add temporary folders and stored settings, and compare the settings route with a direct
 * draw.
 */
#include "imaging/stamp.h"

#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/stamp_settings.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace vistrel {
namespace {

// Text drawing needs a QGuiApplication; this program has no main of its own, so one is made
// before the first test (offscreen, so no display is needed), with a private settings folder.
class GuiEnvironment : public ::testing::Environment {
public:
    // The order matters: Qt picks its platform plugin while the application object is constructed,
    // so the variables have to be set before that. A platform already chosen in the environment is
    // kept.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // Qt allows one application object per process. If one exists, app_ stays null and
        // TearDown has nothing to end.
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication keeps a reference to argc and the argv pointers for its whole life. These
    // members are declared before app_, so they are destroyed after it.
    int argc_ = 1;
    char name_[16] = "unit_imaging";
    char* argv_[2] = {name_, nullptr};
    QTemporaryDir config_;
    std::unique_ptr<QGuiApplication> app_;
};
// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// environment, so nothing here deletes it.
const auto* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

constexpr Rgb kBackground{30, 60, 90};
// Decimal 255, the form in which the font records further down carry this colour.
constexpr std::int32_t kRed = 0x000000FF;

Picture filled(int width, int height, Rgb colour = kBackground) {
    Picture picture(width, height);
    picture.fill(colour.blue, colour.green, colour.red);
    return picture;
}

// Pixels are stored as blue, green, red; pixel() below reverses the order again. Neither checks
// the coordinates, so callers must stay inside the picture.
void setPixel(Picture& picture, int x, int y, Rgb colour) {
    std::uint8_t* p = picture.at(x, y);
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

Rgb pixel(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.at(x, y);
    return Rgb{p[2], p[1], p[0]};
}

// Where and in which colours a stamp changed a picture.
struct Changes {
    int count = 0;
    // Start values that the first changed pixel replaces on both sides. With no change the box
    // stays inside out and many bounds checks would pass by accident, which is why tests assert on
    // count first.
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    std::map<std::int32_t, int> colours; // stored colour -> number of pixels
};

// The loops run over the size of before, so after must be at least as large. Colours are tallied
// from after, which shows what was drawn and not what was covered.
Changes changes(const Picture& before, const Picture& after) {
    Changes c;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (pixel(before, x, y) == pixel(after, x, y))
                continue;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.minY = std::min(c.minY, y);
            c.maxX = std::max(c.maxX, x);
            c.maxY = std::max(c.maxY, y);
            ++c.colours[colourOfRgb(pixel(after, x, y))];
        }
    }
    return c;
}

StampFont testFont(int points = 12, std::int32_t colour = kRed, int style = 0) {
    return StampFont{QStringLiteral("DejaVu Sans"), 0, colour, points, style};
}

// The height of the text cell the stamp draws with this font.
int cellHeight(const StampFont& font) {
    // Follows the same steps as a stamp: the pixel size replaces whatever size toQFont chose, and
    // smoothing is off. Ascent plus descent leaves out the line spacing. Measuring at run time
    // keeps the tests independent of exact font metrics.
    QFont qfont = toQFont(font);
    qfont.setPixelSize(stampPixelHeight(font.pointSize));
    qfont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(qfont);
    return metrics.ascent() + metrics.descent();
}

// Capitals and descenders together make the glyphs reach towards both the top and the bottom of
// the cell.
const QString kText = QStringLiteral("By Ostrik Qgjy");

TEST(StampPixelHeight, PointsTimesDpiOver72ToTheNearest) {
    // The default is 96 dpi: 8 * 96 / 72 = 10.67 gives 11, and 12 * 96 / 72 is exactly 16. At 120
    // dpi 10 points are 16.67, so 17.
    EXPECT_EQ(stampPixelHeight(8), 11);
    EXPECT_EQ(stampPixelHeight(12), 16);
    EXPECT_EQ(stampPixelHeight(10, 120), 17);
    EXPECT_EQ(stampPixelHeight(9, 108), 14);  // 13.5: ties to even
    EXPECT_EQ(stampPixelHeight(11, 108), 16); // 16.5
    // The result is held between 1 and the largest picture side, so neither a zero nor a huge
    // point size reaches the font as it is.
    EXPECT_EQ(stampPixelHeight(0), 1);
    EXPECT_EQ(stampPixelHeight(INT32_MAX), Picture::kMaxSide);
}

TEST(Stamp, UpLeftChangesOnlyTheTextCellAndOnlyToTheFontColour) {
    const Picture before = filled(300, 100);
    Picture after = before;
    StampFont font = testFont();
    drawCopyright(after, kText, kStampUpLeft, false, font);
    const Changes c = changes(before, after);
    ASSERT_GT(c.count, 50);
    EXPECT_GE(c.minX, 5);
    EXPECT_GE(c.minY, 5);
    EXPECT_LT(c.maxY, 5 + cellHeight(font));
    EXPECT_LE(c.minY, 5 + 4) << "capitals start near the cell top";
    // One single colour also proves that glyph edges are not smoothed: blends of red and
    // background would add entries to the map.
    ASSERT_EQ(c.colours.size(), 1u);
    EXPECT_EQ(c.colours.begin()->first, kRed);
}

TEST(Stamp, DownLeftPutsTheCellTopAtHeightMinusPixelHeightMinusFive) {
    // 480 rows, 12 points at 96 dpi = 16 pixels: the cell top is row 459, so the glyphs are
    // exactly those of the up-left stamp moved down by 459 - 5 rows.
    const Picture before = filled(640, 480);
    Picture up = before;
    Picture down = before;
    StampFont font = testFont(12);
    drawCopyright(up, kText, kStampUpLeft, false, font);
    drawCopyright(down, kText, kStampDownLeft, false, font);
    // The cell has to fit into the 21 rows from 459 to 479. If it were cut off there, the loop
    // below would miss part of the glyphs.
    ASSERT_LT(459 + cellHeight(font), 480);
    const Changes c = changes(before, down);
    EXPECT_GE(c.minY, 459);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Row y of the upper stamp belongs to row y + 454 of the lower one. The bound is
            // tested first so that no row past 479 is read; rows 0 to 25 are compared, which hold
            // the whole upper cell.
            const bool upChanged = y + 454 < 480 && !(pixel(up, x, y) == pixel(before, x, y));
            const bool downChanged = y + 454 < 480 && !(pixel(down, x, y + 454) == pixel(before, x, y + 454));
            ASSERT_EQ(upChanged, downChanged) << x << "," << y;
        }
    }
}

// Automatic colour is switched on here, so a font that is still red shows that the sample was not
// taken either.
TEST(Stamp, OtherPositionsDrawNothingAndSampleNothing) {
    for (int position : {0, 3, -1, 100}) {
        const Picture before = filled(100, 60);
        Picture after = before;
        StampFont font = testFont();
        drawCopyright(after, kText, position, true, font);
        EXPECT_TRUE(after == before) << position;
        EXPECT_EQ(font.colour, kRed) << position;
    }
}

TEST(Stamp, AutoColourIsTheContrastOfTheSamplePixelReadBeforeDrawing) {
    struct Case {
        int position;
        int sampleX, sampleY;
    };
    // The sample lies in column 10, on row 8 for up-left and on row height - 8 for down-left: 480
    // - 8 = 472.
    for (const Case& c : {Case{kStampDownLeft, 10, 472}, Case{kStampUpLeft, 10, 8}}) {
        Picture before = filled(640, 480, Rgb{50, 50, 50});
        // Only this pixel differs from the grey around it. Sampling a neighbour would give 50 +
        // 128 = 178 in every channel and fail the test.
        setPixel(before, c.sampleX, c.sampleY, Rgb{200, 10, 100});
        Picture after = before;
        StampFont font = testFont(12, kRed);
        drawCopyright(after, kText, c.position, true, font);
        // Each channel moves by 128 and wraps at 256: 200 gives 72, 10 gives 138 and 100 gives
        // 228.
        const std::int32_t expected = colourOfRgb(Rgb{72, 138, 228});
        EXPECT_EQ(font.colour, expected) << c.position;
        const Changes changed = changes(before, after);
        ASSERT_GT(changed.count, 50);
        // Every changed pixel has the text colour, except the sample pixel itself when the
        // glyphs happen to cover it (it already differed from the background).
        for (const auto& [colour, count] : changed.colours)
            EXPECT_EQ(colour, expected) << c.position;
    }
}

TEST(Stamp, SamplePixelOutsideThePictureGivesGrey) {
    struct Case {
        int width, height, position;
        Rgb expected;
    };
    const Rgb grey{128, 128, 128};
    const Rgb contrastOfBackground = contrastColour(kBackground);
    // Column 10 exists from width 11 on. Up-left needs row 8, so height 9 is the smallest that
    // works; down-left needs row height - 8, so height 8 gives row 0 and height 7 gives row -1.
    // The pairs sit on both sides of these limits.
    const Case cases[] = {
        {10, 50, kStampUpLeft, grey},
        {11, 8, kStampUpLeft, grey},
        {11, 9, kStampUpLeft, contrastOfBackground},
        {10, 50, kStampDownLeft, grey},
        {11, 7, kStampDownLeft, grey},
        {11, 8, kStampDownLeft, contrastOfBackground},
        {1, 1, kStampDownLeft, grey},
    };
    for (const Case& c : cases) {
        Picture picture = filled(c.width, c.height);
        // 40 points are 53 pixels, taller than any of these pictures. In the 50-row one the
        // down-left cell even starts at row 50 - 53 - 5 = -8, so drawing has to clip at the top as
        // well.
        StampFont font = testFont(40);
        drawCopyright(picture, kText, c.position, true, font); // text cut at the border
        EXPECT_EQ(rgbOfColour(font.colour), c.expected) << c.width << "x" << c.height << " at " << c.position;
    }
}

TEST(Stamp, StyleBitsReachTheGlyphs) {
    const Picture before = filled(400, 60);
    auto draw = [&](int style) {
        Picture after = before;
        StampFont font = testFont(14, kRed, style);
        drawCopyright(after, kText, kStampUpLeft, false, font);
        return after;
    };
    const Picture plain = draw(0);
    const Changes bold = changes(before, draw(kStyleBold));
    EXPECT_GT(bold.count, changes(before, plain).count);
    // Underline: one row below the glyph bodies is covered over most of the text width.
    const Picture underlined = draw(kStyleUnderline);
    const Changes u = changes(before, underlined);
    int longestRun = 0;
    for (int y = u.minY; y <= u.maxY; ++y) {
        int run = 0;
        for (int x = u.minX; x <= u.maxX; ++x) {
            // Letters leave gaps in every row, so only an underline can give an unbroken run of
            // nine tenths of the changed width.
            run = pixel(underlined, x, y) == kBackground ? 0 : run + 1;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, (u.maxX - u.minX) * 9 / 10);
}

// Each thread has its own picture and font, because automatic colour writes to the font. The join
// comes before the comparison, so nothing is read while it is still being drawn.
TEST(Stamp, WorkerThreadDrawsTheSamePixels) {
    const Picture before = filled(200, 50);
    Picture onMain = before;
    Picture onWorker = before;
    StampFont mainFont = testFont(16, kRed, kStyleItalic);
    StampFont workerFont = mainFont;
    drawCopyright(onMain, kText, kStampUpLeft, true, mainFont);
    std::thread worker([&] { drawCopyright(onWorker, kText, kStampUpLeft, true, workerFont); });
    worker.join();
    // Without this, two pictures left untouched would count as equal stamps.
    EXPECT_TRUE(changes(before, onMain).count > 0);
    EXPECT_TRUE(onWorker == onMain);
}

// The record lives in a folder of the test's own; the program folder is set apart from it so
// that a stamp reading the program folder instead of the path it is given shows.
class StampRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(programFolder_.isValid());
        paths::setProgramFolder(programFolder_.path());
    }
    // The program folder is set outside the fixture and would otherwise go on naming a temporary
    // folder that is deleted with it.
    void TearDown() override { paths::setProgramFolder(QString()); }
    QString recordPath() const { return folder_.filePath("font.ini"); }
    // The value holds five fields parted by commas, ending with colour in decimal, point size and
    // style bits. Opening with WriteOnly empties the file, so a second call replaces the record.
    static void writeRecord(const QString& path, const QByteArray& value) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[font]\nFont=" + value + "\n");
    }
    void writeRecord(const QByteArray& value) { writeRecord(recordPath(), value); }
    QTemporaryDir folder_;
    QTemporaryDir programFolder_;
};

TEST_F(StampRecordTest, EveryStampAppliesTheGivenRecordAndTheFontCarriesOver) {
    const Picture before = filled(300, 80);
    StampFont font; // the editor's font starts as the default font
    writeRecord(programFolder_.filePath("font.ini"), "DejaVu Sans,0,255,30,4"); // not the one asked for
    // 65280 is 0x00FF00, and style 1 is bold.
    writeRecord("DejaVu Sans,0,65280,20,1");
    Picture first = before;
    stampCopyright(first, kText, kStampUpLeft, false, recordPath(), font);
    EXPECT_EQ(font, (StampFont{"DejaVu Sans", 0, 0x00FF00, 20, kStyleBold}));
    const Changes c = changes(before, first);
    ASSERT_EQ(c.colours.size(), 1u);
    EXPECT_EQ(c.colours.begin()->first, 0x00FF00);

    // A record that sets only the size: the other fields stay from the previous stamp.
    writeRecord(",,,12,");
    Picture second = before;
    stampCopyright(second, kText, kStampUpLeft, false, recordPath(), font);
    EXPECT_EQ(font, (StampFont{"DejaVu Sans", 0, 0x00FF00, 12, kStyleBold}));
    // 12 points give 16 pixels where 20 points gave 27, so the lowest changed row must move up.
    EXPECT_LT(changes(before, second).maxY, changes(before, first).maxY);

    // No record at all: nothing changes, the stamp still draws.
    QFile::remove(recordPath());
    Picture third = before;
    stampCopyright(third, kText, kStampUpLeft, false, recordPath(), font);
    EXPECT_TRUE(third == second);
}

TEST_F(StampRecordTest, AddToPictureReadsTextPositionAndAutoColourFromTheSettings) {
    SettingsStore settings;
    // Stored values would hide the defaults checked next.
    settings.deleteAll();
    const Picture before = filled(300, 120);
    const StampSettings defaults = readStampSettings(settings);
    EXPECT_EQ(defaults.text, QString::fromUtf8(keys::kDefaultCopyrightText));
    EXPECT_EQ(defaults.position, kStampUpLeft);
    EXPECT_FALSE(defaults.autoColour);

    EXPECT_EQ(fontRecordPath(), programFolder_.filePath("font.ini"));
    writeRecord(fontRecordPath(), "DejaVu Sans,0,255,12,0");
    settings.write(keys::cptext, QStringLiteral("Z"));
    settings.write(keys::cpos, 2);
    settings.write(keys::autocolor, true);
    // Reads the settings and the record anew for each stamp, so a value written in between takes
    // effect at the next call.
    const auto stampAsSet = [&](Picture& picture, StampFont& editorFont) {
        const StampSettings stamp = readStampSettings(settings);
        stampCopyright(picture, stamp.text, stamp.position, stamp.autoColour, fontRecordPath(), editorFont);
    };
    Picture viaSettings = before;
    StampFont editorFont;
    stampAsSet(viaSettings, editorFont);
    Picture direct = before;
    StampFont font = testFont(12);
    // The expected picture uses the same font as the record, 255 being kRed, and names position 2
    // by its constant.
    drawCopyright(direct, QStringLiteral("Z"), kStampDownLeft, true, font);
    EXPECT_TRUE(viaSettings == direct);
    EXPECT_EQ(editorFont.colour, colourOfRgb(contrastColour(kBackground)));

    settings.write(keys::cpos, 3);
    Picture untouched = before;
    stampAsSet(untouched, editorFont);
    EXPECT_TRUE(untouched == before);
    settings.deleteAll();
}

} // namespace
} // namespace vistrel

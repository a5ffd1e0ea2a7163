/*
 * Checks a font stored as one comma-separated text, "face,charset,colour,size,style", under the
 * key Font in the [font] section of an INI file. Parsing changes an existing font field by field,
 * so an empty or invalid field leaves the earlier value standing. The parameterised table covers
 * the parser alone, while the fixture tests read and write real files, including links and pipes
 * found at the file's name. The last test covers conversion to and from QFont, which carries only
 * part of the record.
 */
#include "imaging/font_record.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vistrel {
namespace {

// A font unlike the default, so that "kept" and "set" fields can be told apart.
StampFont baseFont() {
    return StampFont{QStringLiteral("Base Face"), 7, 0x123456, 20, kStyleStrikeOut};
}

// Works on its own copy of the font, so a table row can name just the fields that differ from the
// base.
StampFont with(StampFont font, auto change) {
    change(font);
    return font;
}

struct RecordCase {
    const char* name;
    const char* record;
    StampFont expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyFontRecordTest : public ::testing::TestWithParam<RecordCase> {};

// Each of the first four fields counts only if a comma follows it; the style takes all the rest.
// In "Times,238,-16777208,10" the size has no comma after it, so face, charset and colour are set
// while size and style keep their base values.
TEST_P(ApplyFontRecordTest, AppliesFieldsUpToTheFirstMissingComma) {
    StampFont font = baseFont();
    applyFontRecord(QString::fromUtf8(GetParam().record), font);
    const StampFont& e = GetParam().expected;
    EXPECT_EQ(font.face, e.face);
    EXPECT_EQ(font.charset, e.charset);
    EXPECT_EQ(font.colour, e.colour);
    EXPECT_EQ(font.pointSize, e.pointSize);
    EXPECT_EQ(font.style, e.style);
}

// Charset 300 keeps its low byte, 300 - 256 = 44. Style 21 is 16 + 4 + 1, and its low four bits
// leave 5, bold and underline. With an extra field the style text is "1,9", which is no number, so
// the base style stays. The row names become test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyFontRecordTest,
    ::testing::Values(RecordCase{"NameWithoutCommaChangesNothing", "Arial", baseFont()},
                      RecordCase{"FiveEmptyFieldsChangeNothing", ",,,,", baseFont()},
                      RecordCase{"EmptyTextChangesNothing", "", baseFont()},
                      RecordCase{"NameAndFourCommasSetOnlyTheFace", "Arial,,,,",
                                 with(baseFont(), [](StampFont& f) { f.face = "Arial"; })},
                      RecordCase{"SpacesAroundFieldsAreTrimmed", "Arial ,0, 255 ,14,3",
                                 StampFont{"Arial", 0, 255, 14, kStyleBold | kStyleItalic}},
                      RecordCase{"InvalidCharsetKeepsItAndSetsTheRest", "Arial,x,255,12,1",
                                 StampFont{"Arial", 7, 255, 12, kStyleBold}},
                      RecordCase{"MissingCommaAfterSizeStopsBeforeTheSize", "Times,238,-16777208,10",
                                 with(baseFont(),
                                      [](StampFont& f) {
                                          f.face = "Times";
                                          f.charset = 238;
                                          // The record's -16777208 is this constant in decimal.
                                          // Negative as it is, it must be accepted, unlike the
                                          // colour that is out of range in a later row.
                                          f.colour = kWindowTextColour;
                                      })},
                      RecordCase{"ControlCharactersAreTrimmedAndHexIsANumber",
                                 "\tCourier\x01,\r1,$FF00,9 ,\n2\r\n",
                                 StampFont{"Courier", 1, 0xFF00, 9, kStyleItalic}},
                      RecordCase{"InnerSpacesOfTheFaceStay", "  Times New Roman  ,0,0,11,0",
                                 StampFont{"Times New Roman", 0, 0, 11, 0}},
                      RecordCase{"OutOfRangeColourAndZeroSizeAreKept", "Arial,0,99999999999,0,4",
                                 StampFont{"Arial", 0, 0x123456, 20, kStyleUnderline}},
                      RecordCase{"CharsetKeepsItsLowByteStyleItsFourBits", "A,300,1,5,21",
                                 StampFont{"A", 44, 1, 5, kStyleBold | kStyleUnderline}},
                      RecordCase{"ExtraFieldsMakeTheStyleInvalid", "Arial,0,255,14,1,9",
                                 StampFont{"Arial", 0, 255, 14, kStyleStrikeOut}},
                      RecordCase{"SignedNumbersButNoDoubleSign", "Arial,+3,--5,-2,+1",
                                 StampFont{"Arial", 3, 0x123456, 20, kStyleBold}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(FontRecord, DefaultFontIsEightPointWindowText) {
    const StampFont font;
    EXPECT_EQ(font.pointSize, 8);
    EXPECT_EQ(font.colour, kWindowTextColour);
    // The constant is no plain colour value, so drawing code needs textColour to get a real colour
    // from it.
    EXPECT_EQ(textColour(font), QColor(Qt::black));
    EXPECT_EQ(font.style, 0);
}

class FontRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath("font.ini"); }
    void writeRaw(const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray readRaw() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_F(FontRecordFileTest, MissingFileSectionOrKeyReadsAsFiveEmptyFields) {
    EXPECT_EQ(readFontRecordValue(path()), ",,,,");
    writeRaw("[other]\nFont=Arial,0,255,14,1\n");
    EXPECT_EQ(readFontRecordValue(path()), ",,,,");
    writeRaw("[font]\nSize=3\n");
    EXPECT_EQ(readFontRecordValue(path()), ",,,,");
    // The five empty fields returned as the default pass through the parser without changing a
    // field, so a caller's font survives a missing file.
    StampFont font = baseFont();
    readFontRecord(path(), font);
    EXPECT_EQ(font, baseFont());
}

TEST_F(FontRecordFileTest, ReadsARecordWrittenByAnotherProgramAsOneText) {
    struct Case {
        QByteArray file;
        QString value;
    };
    // The rows cover a byte order mark, a comment, names in other letter case, spaces around the
    // equals sign, quotes and a missing last line end. If the key occurs twice, the first one
    // counts. QSettings would split an unquoted value at its commas into a list.
    const Case cases[] = {
        {"[font]\r\nFont=Arial,0,255,14,1\r\n", "Arial,0,255,14,1"},
        {"\xEF\xBB\xBF; comment\n[Font]\nfont = Times New Roman,238,0,10,0", "Times New Roman,238,0,10,0"},
        {"[font]\nFont=\"Arial,0,255,14,1\"\n[other]\nFont=x\n", "Arial,0,255,14,1"},
        {"[other]\nFont=x\n[font]\nOther=1\nFont=A,1,2,3,4\nFont=B,1,2,3,4\n", "A,1,2,3,4"},
    };
    for (const Case& c : cases) {
        writeRaw(c.file);
        EXPECT_EQ(readFontRecordValue(path()), c.value) << c.file.constData();
    }
}

TEST_F(FontRecordFileTest, WriteThenReadGivesTheSameFontAndKeepsOtherEntries) {
    writeRaw("[other]\nkey=value\n[font]\nFont=Old,0,0,8,0\nkeep=1\n");
    const StampFont font{QStringLiteral("Times New Roman"), 238, kWindowTextColour, 17, 15};
    writeFontRecord(path(), font);
    // The second write must replace the entry made by the first; a writer that appended would
    // leave two Font lines.
    writeFontRecord(path(), font);
    EXPECT_EQ(readFontRecordValue(path()), "Times New Roman,238,-16777208,17,15");
    StampFont back;
    readFontRecord(path(), back);
    EXPECT_EQ(back, font);
    const QByteArray raw = readRaw();
    EXPECT_TRUE(raw.contains("[other]\nkey=value\n"));
    EXPECT_TRUE(raw.contains("keep=1"));
    EXPECT_EQ(raw.count("Font="), 1);
    EXPECT_FALSE(raw.contains('"')) << "written plain, as other programs expect";
}

TEST_F(FontRecordFileTest, FaceTextIsWrittenVerbatim) {
    // Placeholder-like text in a face must not be taken for formatting.
    const StampFont font{QStringLiteral("Odd %0 %1 Face"), 1, 2, 3, 4};
    // With chained QString::arg calls, a "%1" inside the face could be filled with the value of a
    // later field.
    writeFontRecord(path(), font);
    EXPECT_EQ(readFontRecordValue(path()), "Odd %0 %1 Face,1,2,3,4");
}

TEST_F(FontRecordFileTest, WriteCreatesTheFileAndSection) {
    writeFontRecord(path(), StampFont{"Arial", 0, 255, 14, 1});
    EXPECT_EQ(readRaw(), "[font]\nFont=Arial,0,255,14,1\n");
    writeRaw("[other]\nk=v\n");
    writeFontRecord(path(), StampFont{"Arial", 0, 255, 14, 1});
    // A new section is set off from earlier text by an empty line, while a newly created file
    // starts with the section itself.
    EXPECT_EQ(readRaw(), "[other]\nk=v\n\n[font]\nFont=Arial,0,255,14,1\n");
}

TEST_F(FontRecordFileTest, LinkPlantedAtTheNameIsReplacedAndItsTargetLeftUntouched) {
    // The program folder may be writable by others: a link there must not lead the write (or
    // the read) to a file of someone else's choosing.
    const QString victim = dir_.filePath("victim.ini");
    const QByteArray victimText = "[font]\nFont=Victim,0,0,9,0\n";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(victimText);
    }
    ASSERT_TRUE(QFile::link(victim, path()));
    // The target holds a valid record, so getting the default shows that the link was not
    // followed.
    EXPECT_EQ(readFontRecordValue(path()), ",,,,");
    writeFontRecord(path(), StampFont{"Arial", 0, 255, 14, 1});
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), victimText);
    const QFileInfo written(path());
    EXPECT_FALSE(written.isSymLink());
    EXPECT_EQ(written.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Reading works again because a regular file now stands where the link was.
    EXPECT_EQ(readFontRecordValue(path()), "Arial,0,255,14,1");
}

// Opening a pipe with nobody at the other end would block, so both calls have to notice it first
// or the test hangs. lstat then shows that the failed write left the pipe in place.
TEST_F(FontRecordFileTest, FifoAtTheNameIsNeitherWaitedOnNorReplaced) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_EQ(readFontRecordValue(path()), ",,,,");
    EXPECT_THROW(writeFontRecord(path(), StampFont{}), Error);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FontRecordFileTest, WriteIntoAMissingFolderFailsWithTheFileName) {
    const QString bad = dir_.filePath("missing/font.ini");
    try {
        writeFontRecord(bad, StampFont{});
        // Reached only if nothing was thrown. FAIL records the failure and returns without
        // throwing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + bad.toStdString());
    }
}

TEST(FontRecord, QFontConversionCarriesFaceSizeAndStyleAndKeepsColourAndCharset) {
    StampFont font{"DejaVu Sans", 238, 0x00FF00, 14, kStyleBold | kStyleUnderline};
    const QFont q = toQFont(font);
    EXPECT_EQ(q.family(), "DejaVu Sans");
    EXPECT_EQ(q.pointSize(), 14);
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());

    QFont chosen("DejaVu Serif");
    // 24 pixels at 96 per inch are 24 * 72 / 96 = 18 points. QFont reports a point size of -1 once
    // a pixel size is set, so the conversion has to compute it.
    chosen.setPixelSize(24); // no point size: counted at 96 dots per inch
    chosen.setItalic(true);
    chosen.setStrikeOut(true);
    takeQFont(chosen, font);
    // The style is replaced, not merged: bold and underline from before are gone. QFont has no
    // place for colour and this charset number, so both stay as they were.
    EXPECT_EQ(font, (StampFont{"DejaVu Serif", 238, 0x00FF00, 18, kStyleItalic | kStyleStrikeOut}));
}

} // namespace
} // namespace vistrel

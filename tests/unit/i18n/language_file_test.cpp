/*
 * Follows a language file from raw bytes to control texts: bytes are split into lines and decoded
 * from Windows-1250, and a planner matches the lines against control keys to list caption and hint
 * changes. The template tests go the other way, writing entries to disk and passing them back
 * through the reader and the planner. The planner tests work on string lists alone and need no
 * files. The folder tests build real temporary directories to check lookup without regard to
 * letter case, the outcomes of reading, and the merging of several folders into one set of names.
 */
#include "i18n/cp1250.h"
#include "i18n/language_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vistrel::i18n {
namespace {

// Reads the literals as UTF-8, so a case can hold Czech letters as they are. The planner gets
// decoded text and never sees code page bytes.
QStringList lines(std::initializer_list<const char*> texts) {
    QStringList result;
    for (const char* text : texts)
        result << QString::fromUtf8(text);
    return result;
}

// Opens without text mode, so line ends and code page bytes reach the disk unchanged, and
// WriteOnly empties a file that was already there. The destructor closes the file, so the bytes
// are written out before the caller reads them. A failed ASSERT leaves only this helper: the test
// is marked as failed but runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// --- lines ---------------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    QByteArray bytes;
    std::vector<QByteArray> expected;
};

TEST(LanguageFileLines, LineEndsAndNul) {
    // The cases with a NUL pass a length, because a QByteArray built from a plain literal ends at
    // the first NUL and the tail to be ignored would never reach splitLines. CR LF counts as one
    // ending, but LF CR as two, which leaves an empty line between them.
    const SplitCase cases[] = {
        {"empty", QByteArray(), {}},
        {"crlf, cr and lf", QByteArray("a\r\nb\rc\nd"), {"a", "b", "c", "d"}},
        {"ending at the end adds no line", QByteArray("a\r\n"), {"a"}},
        {"empty lines between count", QByteArray("a\r\n\r\n\nb\n"), {"a", "", "", "b"}},
        {"lf cr is two endings", QByteArray("a\n\rb"), {"a", "", "b"}},
        {"nul ends the text", QByteArray("a\r\nb\0c\r\nd", 10), {"a", "b"}},
        {"nul first", QByteArray("\0a", 2), {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(splitLines(c.bytes), c.expected) << c.name;
}

// --- windows-1250 ----------------------------------------------------------------------------

TEST(Cp1250, CentralEuropeanLettersBothWays) {
    const QString czech = QString::fromUtf8("ěščřžýáíé ĚŠČŘŽÝÁÍÉ ůúťďňĺľŕ ąęłńśźż „“ – €");
    const QByteArray bytes = encodeCp1250(czech);
    // Each character here is one UTF-16 unit and must become one byte. A '?' in place of a letter
    // would also keep the size equal, so the decoding at the end is what proves that no letter was
    // lost.
    EXPECT_EQ(bytes.size(), czech.size());
    // A few known code points of the code page.
    EXPECT_EQ(uchar(encodeCp1250(QString::fromUtf8("ě"))[0]), 0xEC);
    // Without the cast, a signed char would hold 0x9A as a negative number and the comparison
    // would fail.
    EXPECT_EQ(uchar(encodeCp1250(QString::fromUtf8("š"))[0]), 0x9A);
    EXPECT_EQ(uchar(encodeCp1250(QString::fromUtf8("Ř"))[0]), 0xD8);
    EXPECT_EQ(uchar(encodeCp1250(QString::fromUtf8("€"))[0]), 0x80);
    EXPECT_EQ(decodeCp1250(bytes), czech);
}

// The first literal is split in two because a hex escape takes in all hex digits that follow it,
// and the letter b is one.
TEST(Cp1250, WhatItCannotHold) {
    // Undefined bytes keep their place, so lengths (and the 255 cut) stay byte counts.
    EXPECT_EQ(decodeCp1250(QByteArray("a\x81"
                                      "b")),
              QString::fromUtf8("a\uFFFDb"));
    // One '?' stands for one character, not for one UTF-16 unit: the emoji is a surrogate pair,
    // yet gives a single '?'.
    EXPECT_EQ(encodeCp1250(QString::fromUtf8("日本 😀 ß")), QByteArray("?? ? \xDF"));
}

// --- applying --------------------------------------------------------------------------------

TEST(LanguageFilePlan, EntryRules) {
    // The tag takes 6 characters and 256 follow, one more than a text may keep.
    const QString longText = QLatin1String("[TEXT]") + QString(256, u'x');
    // An entry is three lines: key, caption, hint. The first line is searched like the others, so
    // the key at index 0 supplies the first two changes.
    const QStringList file = lines({
        "[F1]sSpeedButton1", // credit line that is also a key
        "[TEXT]Otevřít",
        "[HINT]Otevře obrázek",
        "[f1]sSpeedButton3", // other letter case: no match
        "[TEXT]wrong",
        "[HINT]wrong",
        "[F1]Label",
        "[TEXT]", // 6 characters: empties the caption
        "[HINT]short",
        "[F1]Long",
        "", // filled below
        "",
        "[F1]sSpeedButton1", // second occurrence: applied after the first
        "XXXXXXLast",        // the tag is not checked
        "XXXXXX",
    });
    QStringList withLong = file;
    // Index 10 is the caption line of "[F1]Long"; index 11 stays empty and serves as its hint
    // line.
    withLong[10] = longText;
    const std::vector<TextTarget> targets{
        {"[F1]sSpeedButton1", true, true},
        {"[F1]sSpeedButton3", true, true},
        {"[F1]Label", true, true},
        {"[F1]Long", true, true},
    };
    const TextPlan plan = planTexts(withLong, targets);
    EXPECT_TRUE(plan.complete);
    // Target 0 occurs twice with two texts each, target 1 has no match, and targets 2 and 3 give
    // two each: 4 + 0 + 2 + 2 = 8. An unmatched key does not make the plan incomplete. The check
    // must be an ASSERT, as the calls below index up to 7.
    ASSERT_EQ(plan.changes.size(), 8u);
    const auto expect = [&](std::size_t i, std::size_t target, Field field, const QString& text) {
        EXPECT_EQ(plan.changes[i].target, target) << i;
        EXPECT_EQ(plan.changes[i].field, field) << i;
        EXPECT_EQ(plan.changes[i].text, text) << i;
    };
    expect(0, 0, Field::Caption, QString::fromUtf8("Otevřít"));
    expect(1, 0, Field::Hint, QString::fromUtf8("Otevře obrázek"));
    // Changes are grouped by target and, within one target, follow the order of the file. The
    // later occurrence therefore comes second and its texts are the ones that last.
    expect(2, 0, Field::Caption, QStringLiteral("Last"));
    expect(3, 0, Field::Hint, QString());
    expect(4, 2, Field::Caption, QString());
    expect(5, 2, Field::Hint, QStringLiteral("short"));
    // The limit applies after the tag is removed. Cutting the whole line at 255 would leave only
    // 249 characters of text.
    expect(6, 3, Field::Caption, QString(255, u'x'));
    // The hint line is shorter than the tag itself; it gives an empty text and still counts as a
    // change.
    expect(7, 3, Field::Hint, QString());
}

// The two flags say whether the control takes a caption and a hint. The caption line keeps its
// place even when it is not used, so the hint is still read from the second line after the key.
TEST(LanguageFilePlan, HintOnlyControlSkipsTheTextLine) {
    const TextPlan plan =
        planTexts(lines({"credit", "[F1]Edit", "[TEXT]ignored", "[HINT]tip"}), {{"[F1]Edit", false, true}});
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].field, Field::Hint);
    EXPECT_EQ(plan.changes[0].text, QStringLiteral("tip"));
}

TEST(LanguageFilePlan, MissingTrailingLinesStopWhereTheyAre) {
    // With the flags left out, both texts are taken, as the two changes for A show.
    const std::vector<TextTarget> targets{{"[F1]A"}, {"[F1]B"}, {"[F1]C"}};
    struct Case {
        const char* name;
        QStringList file;
        std::size_t applied;
    } cases[] = {
        {"key last", lines({"credit", "[F1]A", "[TEXT]a", "[HINT]a", "[F1]B"}), 2},
        {"key second-last: its caption stands",
         lines({"credit", "[F1]A", "[TEXT]a", "[HINT]a", "[F1]B", "[TEXT]b"}), 3},
    };
    for (const Case& c : cases) {
        const TextPlan plan = planTexts(c.file, targets);
        // What makes the plan incomplete is the file ending inside the entry of B. Changes
        // collected up to that point stay in the plan: two for A, plus the caption of B in the
        // second case.
        EXPECT_FALSE(plan.complete) << c.name;
        EXPECT_EQ(plan.changes.size(), c.applied) << c.name;
    }
}

// --- template --------------------------------------------------------------------------------

TEST(LanguageTemplate, WindowsRoundTripThroughWriterAndReader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kTemplateFile));
    const std::vector<TemplateEntry> entries{
        {"[F1]sSpeedButton1", QString::fromUtf8("Otevřít obrázek(y)"), QString::fromUtf8("ěščřžýáíé")},
        {"[F3]sCheckBox4", QString::fromUtf8("Klasický vzhled"), QString()},
    };
    writeTemplate(path, entries);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each Czech letter is one byte and each line ends in CR LF. The empty hint still gets its
    // "[HINT]" line, since an entry must keep its three lines.
    EXPECT_EQ(bytes, QByteArray("[F1]sSpeedButton1\r\n[TEXT]Otev\xF8\xEDt obr\xE1zek(y)\r\n"
                                "[HINT]\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\r\n"
                                "[F3]sCheckBox4\r\n[TEXT]Klasick\xFD vzhled\r\n[HINT]\r\n"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const LanguageText read = readLanguageFile(path);
    ASSERT_EQ(read.status, ReadStatus::Read);
    EXPECT_EQ(read.lines, templateLines(entries));
    // The template begins directly with a key, so a credit line is put in front. The second entry
    // has no target here and adds no change.
    const TextPlan plan = planTexts(QStringList{"credit"} + read.lines, {{"[F1]sSpeedButton1"}});
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(plan.changes[0].text, entries[0].caption);
    EXPECT_EQ(plan.changes[1].text, entries[0].hint);
}

TEST(LanguageTemplate, ReplacesAFileButNeverFollowsALink) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kTemplateFile));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    writeBytes(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, path));
    writeTemplate(path, {{"[F1]A", "a", ""}});
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Had the write gone through the link, the new template would have replaced this text.
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());

    // A folder in its place is refused and left alone.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir(QString::fromLatin1(kTemplateFile)));
    EXPECT_ANY_THROW(writeTemplate(other.filePath(QString::fromLatin1(kTemplateFile)), {{"[F1]A", "a", ""}}));
    EXPECT_TRUE(QFileInfo(other.filePath(QString::fromLatin1(kTemplateFile))).isDir());
}

// --- files and folders -----------------------------------------------------------------------

class LanguageFolder : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("language")); }
    // The program looks for "Language"; the folder here is spelled in lower case.
    QStringList candidates() const { return {root.filePath(QStringLiteral("Language"))}; }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without the
    // folder.
    void SetUp() override { ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("language"))); }
};

TEST_F(LanguageFolder, FindsFolderAndFileWithoutRegardToCase) {
    writeBytes(folder() + "/English.ini", "credit\r\n");
    writeBytes(folder() + "/notes.txt", "notes\r\n");
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(findLanguageFile(candidates(), "english"), folder() + "/English.ini");
    EXPECT_EQ(findLanguageFile(candidates(), "ENGLISH"), folder() + "/English.ini");
    EXPECT_EQ(findLanguageFile(candidates(), "notes.txt"), QString());
    // Seen from inside the folder, this path leads to the existing English.ini. A name with path
    // parts must still find nothing.
    EXPECT_EQ(findLanguageFile(candidates(), "../language/English"), QString());
    EXPECT_EQ(findLanguageFile({root.filePath("Elsewhere")}, "english"), QString());
    // The first folder that exists is the one used.
    EXPECT_EQ(findLanguageFile({root.filePath("Elsewhere"), root.filePath("LANGUAGE")}, "english"),
              folder() + "/English.ini");
}

TEST_F(LanguageFolder, ReadOutcomes) {
    writeBytes(folder() + "/Empty.ini", QByteArray());
    writeBytes(folder() + "/Huge.ini", QByteArray(kMaxFileSize + 1, 'x'));
    ASSERT_TRUE(QDir(folder()).mkdir("Folder.ini"));
    // Opening a pipe for reading normally waits for a writer. There is none here, so a reader that
    // waited would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + "/Pipe.ini").constData(), 0600), 0);

    const LanguageText empty = readLanguageFile(folder() + "/Empty.ini");
    // An empty file counts as read, with no lines, which keeps it apart from a missing one.
    EXPECT_EQ(empty.status, ReadStatus::Read);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_EQ(readLanguageFile(folder() + "/Absent.ini").status, ReadStatus::Missing);
    EXPECT_EQ(readLanguageFile(folder() + "/Folder.ini").status, ReadStatus::Missing);
    EXPECT_EQ(readLanguageFile(folder() + "/Pipe.ini").status, ReadStatus::Unreadable);
    EXPECT_EQ(readLanguageFile(folder() + "/Huge.ini").status, ReadStatus::Unreadable);
}

TEST_F(LanguageFolder, MenuAndListNames) {
    for (const char* name : {"Cestina.ini", "English.ini", "German.INI", "notes.txt", "odd.ini.ini"})
        writeBytes(folder() + "/" + name, "credit\r\n");
    ASSERT_TRUE(QDir(folder()).mkdir("Drafts"));
    // The menu also shows subfolders and files with other endings. The .ini ending is removed in
    // either letter case and more than once, so "odd.ini.ini" becomes "odd".
    EXPECT_EQ(menuLanguages(candidates()),
              QStringList({"Cestina", "Drafts", "English", "German", "notes.txt", "odd"}));
    // Here only .ini files count, so "Drafts" and "notes.txt" drop out. "German.INI" passes the
    // filter, but its upper-case ending stays in the name.
    EXPECT_EQ(listedLanguages(candidates()), QStringList({"Cestina", "English", "German.INI", "odd"}));

    QTemporaryDir none;
    EXPECT_TRUE(menuLanguages({none.filePath("Language")}).isEmpty());
    EXPECT_TRUE(listedLanguages({none.filePath("Language")}).isEmpty());
}

// The user's folder first, then the installed one: files are merged by name, letter case
// ignored, and the user's copy of a name wins.
TEST(LanguageFolders, MergedByNameUserFirst) {
    QTemporaryDir user, installed, missing;
    ASSERT_TRUE(QDir(user.path()).mkdir("Language"));
    ASSERT_TRUE(QDir(installed.path()).mkdir("language"));
    writeBytes(user.filePath("Language/english.ini"), "mine\r\n");
    writeBytes(user.filePath("Language/Klingon.ini"), "mine\r\n");
    writeBytes(installed.filePath("language/English.ini"), "shipped\r\n");
    writeBytes(installed.filePath("language/Cestina.ini"), "shipped\r\n");
    const QStringList candidates{missing.filePath("Language"), user.filePath("Language"),
                                 installed.filePath("Language")};

    // The folder without a match is dropped, the order of the candidates is kept, and the paths
    // have their spelling on disk.
    EXPECT_EQ(languageFolders(candidates),
              QStringList({user.filePath("Language"), installed.filePath("language")}));
    // The installed file matches the asked spelling exactly, yet the user's folder comes first and
    // decides.
    EXPECT_EQ(findLanguageFile(candidates, "English"), user.filePath("Language/english.ini"));
    EXPECT_EQ(findLanguageFile(candidates, "cestina"), installed.filePath("language/Cestina.ini"));
    EXPECT_EQ(findLanguageFile(candidates, "German"), QString());
    // The shared name appears once, in the user's spelling. Sorting ignores letter case; a plain
    // comparison would put "english" after "Klingon".
    EXPECT_EQ(menuLanguages(candidates), QStringList({"Cestina", "english", "Klingon"}));
    EXPECT_EQ(listedLanguages(candidates), QStringList({"Cestina", "english", "Klingon"}));
}

} // namespace
} // namespace vistrel::i18n

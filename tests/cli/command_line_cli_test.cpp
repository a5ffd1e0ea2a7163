// vistrel-cli as a whole: help and version on stdout, usage errors, running without a display
// or Qt notices, and file names that are not valid UTF-8.
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/program_texts.h"
#include "imaging/batch_effects.h"
#include "imaging/effect_table.h"
#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace vistrel {
namespace {

using test::CliOutcome;

// Files named by raw bytes, bypassing QString.
Bytes readRaw(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty result
    // rather than an error, so a comparison with real picture bytes then fails.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes under a name QString may not be able to hold, replacing what was there.
// ASSERT_TRUE needs a void function and leaves just this helper: the calling test goes on, with
// the failure recorded.
void writeRaw(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// True for whatever stat() finds under the name, folders included.
bool rawExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The names in a folder, as bytes.
std::vector<std::string> rawEntries(const std::string& folder) {
    // Stays empty when the folder cannot be opened, so the caller sees a missing folder and an
    // empty one alike.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The folder's own two entries are dropped, so an empty folder compares equal to an
            // empty list.
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir() gives the names in no promised order; sorting lets the tests compare with a fixed
    // list. std::string orders by unsigned byte, so a name with 0xE9 comes after one with an ASCII
    // letter in the same place.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a folder and everything in it by bytes (QDir cannot remove names it cannot spell).
void removeRawTree(const std::string& folder) {
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat*, int, FTW*) { return ::remove(path) == 0 ? 0 : -1; }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Gives each test its own temporary folder holding in.bmp. Names are built in two ways: path() for
// names that fit in a QString, raw() for names known just by their bytes. Both lead into the same
// folder.
class CliCommandLineTest : public ::testing::Test {
protected:
    // Runs before each test, so in.bmp is there to read even in tests that never write an input
    // themselves.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        writeBmpFile(path("in.bmp"), picture_);
    }
    // Runs before dir_ is destroyed. QTemporaryDir clears its folder through QString names, which
    // cannot spell the Latin-1 names some tests create, so the tree is taken away by bytes first.
    void TearDown() override { removeRawTree(QFile::encodeName(dir_.path()).toStdString()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // Joins bytes to bytes, without turning the name into a QString: a lone 0xE9 would come back
    // from that as the replacement character and name another file.
    std::string raw(const std::string& name) const {
        return QFile::encodeName(dir_.path()).toStdString() + '/' + name;
    }

    QTemporaryDir dir_;
    // The picture stored in in.bmp. Tests compare outputs with it, or with encodings of it made in
    // this process.
    const Picture picture_ = test::makePhotoLikePicture(48, 32, 7);
};

// The usage lines are read off each subcommand's declarations; the manual page describes every
// option they list, in the subcommand's own section.
TEST_F(CliCommandLineTest, TheManualPageDescribesEveryDeclaredOption) {
    // Read from the source tree, whose place is compiled in, so the page under test is the one
    // that belongs to this build and not an installed one.
    QFile manual(QStringLiteral(VISTREL_SOURCE_DIR "/docs/vistrel-cli.1"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(manual.readAll());
    const QString usage = QString::fromUtf8(test::runCli({"--help"}).output);
    // The subcommand must be a plain word: \w does not match '-', so a usage line that goes on
    // with "--version" is no match. The second group keeps the rest of the line, where the options
    // stand.
    const QRegularExpression line(QStringLiteral("vistrel-cli (\\w+) (.*)"));
    // The opening bracket of an optional argument is matched but not captured: "[--text T]" gives
    // "--text". An option without a bracket is found as well.
    const QRegularExpression option(QStringLiteral("\\[?(--[a-z][a-z-]*)"));
    int subcommands = 0;
    for (const QString& text : usage.split(u'\n')) {
        const QRegularExpressionMatch entry = line.match(text);
        // SUBCOMMAND is the placeholder of the general usage line and has no section of its own.
        if (!entry.hasMatch() || entry.captured(1) == QLatin1String("SUBCOMMAND"))
            continue;
        ++subcommands;
        const QString name = entry.captured(1);
        // The section runs from its heading to the next heading.
        const qsizetype start = page.indexOf(QStringLiteral(".SS \"") + name + u' ');
        // The space after the name in the search text keeps a name from matching a longer one that
        // begins with it. Without this assertion a start of -1 would go into the slicing below.
        ASSERT_GE(start, 0) << name.toStdString() << " has no section";
        // "\n.S" finds both .SS and .SH headings. The search begins one past the start so that it
        // looks beyond the section's own heading; for the last section it finds nothing, and the
        // slice then runs to the end of the page.
        qsizetype end = page.indexOf(QStringLiteral("\n.S"), start + 1);
        const QString section = page.mid(start, end < 0 ? -1 : end - start);
        for (auto it = option.globalMatch(entry.captured(2)); it.hasNext();) {
            QString escaped = it.next().captured(1);
            // The manual source writes each hyphen of an option as a backslash and a hyphen, so
            // "--export-png" has to be looked for as "\-\-export\-png".
            escaped.replace(u'-', QStringLiteral("\\-"));
            EXPECT_TRUE(section.contains(escaped)) << name.toStdString() << ": " << escaped.toStdString();
        }
    }
    // Without a lower bound the test would pass with nothing checked if the usage text changed its
    // form and the pattern stopped matching.
    EXPECT_GE(subcommands, 8);
}

// The batch's effect entries come from one table; the manual's --effect paragraph names each.
TEST_F(CliCommandLineTest, TheManualPageNamesEveryBatchEffectEntry) {
    QFile manual(QStringLiteral(VISTREL_SOURCE_DIR "/docs/vistrel-cli.1"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(manual.readAll());
    const qsizetype start = page.indexOf(QStringLiteral(".BI \\-\\-effect"));
    ASSERT_GE(start, 0);
    // The paragraph ends at the next .TP, so a name mentioned under another option does not count.
    const QString paragraph = page.mid(start, page.indexOf(QStringLiteral("\n.TP"), start) - start);
    for (const BatchEffectItem& item : kBatchEffects) {
        // An effect with an amount must be shown with it: the entry is followed by "|" and an N in
        // italics, \fI being the roff switch to italics. An effect without one is looked for by
        // its bare entry.
        const QString entry = QString::fromUtf8(item.entry) + (item.hasAmount ? QStringLiteral("|\\fIN") : QString());
        EXPECT_TRUE(paragraph.contains(entry)) << item.entry;
    }
}

TEST_F(CliCommandLineTest, HelpAndVersionGoToStdoutAndExitZero) {
    // Help is asked for in its long and short form, after a subcommand, and after an argument of
    // an incomplete call. In the last case help has to win over the missing output name.
    const struct {
        QStringList arguments;
        QString mustShow;
    } cases[] = {
        {{"--help"}, "usage: vistrel-cli"},
        {{"-h"}, "vistrel-cli stamp IN OUT [--text T]"},
        {{"decode", "--help"}, "usage: vistrel-cli decode IN OUT [--quality Q] [--settings]\n"},
        {{"probe", "--help"}, "--export-png"},
        {{"effect", "--help"}, "usage: vistrel-cli effect NAME [AMOUNT] IN OUT [--quality Q] [--settings]\n"},
        {{"resize", "--help"}, "usage: vistrel-cli resize W H IN OUT [--resample bilinear|sharp]"},
        {{"stamp", "--help"}, "--auto-colour"},
        {{"stamp", path("in.bmp"), "--help"}, "usage: vistrel-cli stamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliOutcome outcome = test::runCli(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(outcome.output).contains(c.mustShow)) << outcome.output.toStdString();
        // Help that was asked for is a result, not an error, so stderr has to stay empty.
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.toStdString();
    }
    const CliOutcome version = test::runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared: the version text and one line feed, nothing before or after.
    EXPECT_EQ(version.output, QByteArray(texts::kVersion) + '\n');
}

TEST_F(CliCommandLineTest, EffectHelpListsEveryEffectOfTheTable) {
    const CliOutcome outcome = test::runCli({"effect", "--help"});
    ASSERT_EQ(outcome.exitCode, 0);
    for (const EffectInfo& effect : effectTable()) {
        SCOPED_TRACE(effect.cliName);
        const QString name = QString::fromLatin1(effect.cliName);
        QStringList rows;
        // A row counts when it is indented by two spaces and its first word equals the name.
        // simplified() folds the padding between columns, and comparing the whole word keeps an
        // effect from matching another whose name merely begins alike.
        for (const QString& line : outcome.lines)
            if (line.startsWith(QLatin1String("  ")) && line.simplified().section(u' ', 0, 0) == name)
                rows << line;
        // Exactly one row: zero means the help forgot the effect, two that it lists it twice. It
        // must hold before rows[0] is read.
        ASSERT_EQ(rows.size(), 1) << outcome.output.toStdString();
        // Tested in both directions: with a maximum of 100 the row shows "0-100" if the effect
        // takes an amount, and must not show it if the effect takes none.
        EXPECT_EQ(rows[0].contains("0-" + QString::number(effect.amountMaximum)), effect.takesAmount());
    }
}

TEST_F(CliCommandLineTest, UsageErrorsExitTwoWithTheUsageOnStderrOnly) {
    // Covers no arguments, an unknown subcommand, unknown options, a quality above 100, and empty
    // strings. An empty string is still passed as an argument of its own, and has to be refused as
    // a value rather than taken for a missing or default one.
    const QStringList cases[] = {
        {},
        {"convert", path("in.bmp"), path("out.bmp")},
        {"--frobnicate"},
        {"decode", "--frobnicate", path("in.bmp"), path("out.bmp")},
        {"resize", "5", "5", path("in.bmp"), path("out.bmp"), "--quality", "101"},
        {"stamp", path("in.bmp"), path("out.bmp"), "--position", ""},
        {"effect", "contrast", "", path("in.bmp"), path("out.bmp")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliOutcome outcome = test::runCli(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains("usage: vistrel-cli")) << outcome.errors.toStdString();
        // Scripts read stdout as the result, so a refused call must print nothing there.
        EXPECT_TRUE(outcome.output.isEmpty()) << outcome.output.toStdString();
    }
    // Several of the calls name out.bmp; none may have created it before its arguments were
    // refused.
    EXPECT_FALSE(QFile::exists(path("out.bmp")));
}

// Only the stamp draws text; it must run offscreen even when the environment asks for X11 and
// no display exists, and no call may leave Qt notices on stderr.
TEST_F(CliCommandLineTest, NoSubcommandNeedsADisplayOrPrintsQtNotices) {
    // A folder of its own for font.ini, handed to the program through VISTREL_PROGRAM_DIR, so the
    // stamp's font does not depend on files of the machine.
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QFile record(program.filePath("font.ini"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[font]\nFont=DejaVu Sans,0,255,12,1\n");
    // Closing writes out the buffered text; the separate process would otherwise find an empty
    // file.
    record.close();
    // These entries are applied after the runner's own offscreen setting, so "xcb" replaces it. A
    // null QString removes its variable, which leaves the program no display to connect to.
    const test::EnvironmentEntries noDisplay = {{"QT_QPA_PLATFORM", "xcb"},
                                                {"DISPLAY", QString()},
                                                {"WAYLAND_DISPLAY", QString()},
                                                {"XDG_RUNTIME_DIR", QString()},
                                                {"VISTREL_PROGRAM_DIR", program.path()}};
    const QStringList cases[] = {
        {"decode", path("in.bmp"), path("decoded.bmp")},
        {"probe", path("in.bmp"), "--jpeg", path("probe.jpg")},
        {"effect", "invert", path("in.bmp"), path("effect.bmp")},
        {"resize", "10", "10", path("in.bmp"), path("resized.bmp")},
        {"stamp", path("in.bmp"), path("stamped.bmp"), "--text", "Wq"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliOutcome outcome = test::runCli(arguments, noDisplay);
        EXPECT_EQ(outcome.exitCode, 0);
        // Compared with an empty string rather than tested with isEmpty(), so that a failure
        // prints the unexpected notice.
        EXPECT_EQ(outcome.errors, QString());
    }
    // A clean exit is not enough: the decoded file must hold the very picture, and the stamped one
    // must differ from it.
    EXPECT_EQ(loadPicture(path("decoded.bmp")), picture_);
    EXPECT_FALSE(loadPicture(path("stamped.bmp")) == picture_) << "the stamp drew nothing";
}

// The stamp's drawing is a module beside the program; a program copied with its engine module
// but without the text module still runs every other subcommand and fails the stamp with a
// message.
TEST_F(CliCommandLineTest, StampWithoutTheTextModuleFailsWithAMessage) {
    // The copy stands in the test's folder, away from the build's modules, so just what is copied
    // there lies beside it.
    const QString alone = path("vistrel-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_CLI), alone));
    // The owner may read and run the copy but not write it.
    ASSERT_TRUE(QFile::setPermissions(alone, QFile::ReadOwner | QFile::ExeOwner));
    // The engine is taken from beside the built program; the text module is left behind on
    // purpose.
    const QString engine = QFileInfo(QStringLiteral(VISTREL_CLI)).dir().filePath("vistrel-cli-engine.so");
    ASSERT_TRUE(QFile::copy(engine, path("vistrel-cli-engine.so")));
    const QByteArray program = QFile::encodeName(alone);
    const CliOutcome decoded = test::runProgram(
        program, {"decode", QFile::encodeName(path("in.bmp")), QFile::encodeName(path("out.bmp"))});
    // Decoding works first, which shows that the copy and its engine load, so the stamp's failure
    // below comes from the text module alone.
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors.toStdString();
    const CliOutcome stamped = test::runProgram(
        program, {"stamp", QFile::encodeName(path("in.bmp")), QFile::encodeName(path("stamped.bmp"))});
    // Status 1 and not 2: the command line is right, the work cannot be done.
    EXPECT_EQ(stamped.exitCode, 1);
    EXPECT_TRUE(stamped.errors.contains("Text drawing is not available")) << stamped.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("stamped.bmp")));
}

// Without its engine module the program still tells its version, and fails every subcommand
// with a message instead of crashing.
TEST_F(CliCommandLineTest, ProgramWithoutItsEngineFailsWithAMessage) {
    const QString alone = path("vistrel-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_CLI), alone));
    ASSERT_TRUE(QFile::setPermissions(alone, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray program = QFile::encodeName(alone);
    // The version has to come from the program itself, as there is no engine beside the copy to
    // ask.
    const CliOutcome version = test::runProgram(program, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QByteArray(texts::kVersion) + '\n');
    const CliOutcome decoded = test::runProgram(
        program, {"decode", QFile::encodeName(path("in.bmp")), QFile::encodeName(path("out.bmp"))});
    // An ordinary failure status. A crash would show as 128 plus the signal number, for instance
    // 139 for a segmentation fault.
    EXPECT_EQ(decoded.exitCode, 1);
    EXPECT_TRUE(decoded.errors.contains("the engine cannot be loaded")) << decoded.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.bmp")));
}

TEST_F(CliCommandLineTest, FileNamesThatAreNotUtf8PassThroughByteForByte) {
    // 0xE9 is "é" in Latin-1. In UTF-8 it would open a three-byte sequence, so followed by '.' or
    // 'j' it is not valid.
    const std::string latin1Input = raw("caf\xe9.bmp");
    const std::string latin1Folder = raw("d\xe9j\xe0");
    ASSERT_EQ(::mkdir(latin1Folder.c_str(), 0700), 0);
    // The same bytes as in.bmp. Decoding a BMP writes the picture as BMP again, so this also
    // serves as the expected output.
    const Bytes source = encodeBmp(picture_);
    writeRaw(latin1Input, source);

    struct Case {
        std::vector<QByteArray> arguments;
        std::string written; // the file the call must write, by its bytes
    };
    // The literal is split after \xe9 because a hex escape takes every hex digit that follows:
    // unsplit, the 'c' of "cod" would be read as part of the number. QByteArray copies the
    // characters, so the pointers into temporary strings need not outlive this statement.
    const Case cases[] = {
        {{"decode", latin1Input.c_str(),
          raw("d\xe9"
              "cod\xe9.bmp")
              .c_str()},
         raw("d\xe9"
             "cod\xe9.bmp")},
        // A valid name inside a folder whose name is not.
        {{"decode", latin1Input.c_str(), (latin1Folder + "/plain.bmp").c_str()}, latin1Folder + "/plain.bmp"},
        {{"probe", latin1Input.c_str(), "--jpeg", (latin1Folder + "/r\xe9sultat.jpg").c_str()},
         latin1Folder + "/r\xe9sultat.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const CliOutcome outcome = test::runCliBytes(c.arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // Looks for the exact bytes, so a file written under a re-encoded or replaced name does
        // not satisfy it.
        ASSERT_TRUE(rawExists(c.written));
    }
    EXPECT_EQ(readRaw(raw("d\xe9"
                          "cod\xe9.bmp")),
              source);
    EXPECT_EQ(readRaw(latin1Folder + "/plain.bmp"), source);
    // The probe was given no quality or encoder, so its file is that of quality 74, progressive.
    EXPECT_EQ(readRaw(latin1Folder + "/r\xe9sultat.jpg"), encodeJpeg(picture_, {74, true}));
    // An existing file of that name is replaced.
    const Picture other = test::makeSolidPicture(5, 5, 1, 2, 3);
    // A picture of another size, so the old content of the output cannot be mistaken for the new.
    writeRaw(raw("caf\xe9-2.bmp"), encodeBmp(other));
    ASSERT_EQ(test::runCliBytes({"decode", raw("caf\xe9-2.bmp").c_str(),
                                 raw("d\xe9"
                                     "cod\xe9.bmp")
                                     .c_str()})
                  .exitCode,
              0);
    EXPECT_EQ(readRaw(raw("d\xe9"
                          "cod\xe9.bmp")),
              encodeBmp(other));
    // No stand-in file or folder is left behind.
    EXPECT_EQ(rawEntries(latin1Folder), (std::vector<std::string>{"plain.bmp", "r\xe9sultat.jpg"}));
}

TEST_F(CliCommandLineTest, FailuresWithNamesThatAreNotUtf8NameTheUsersFileAndLeaveNothing) {
    const std::string latin1Folder = raw("d\xe9j\xe0");
    ASSERT_EQ(::mkdir(latin1Folder.c_str(), 0700), 0);
    // A folder with a picture's name, used below as an output that must be refused.
    ASSERT_EQ(::mkdir((latin1Folder + "/sub\xe9.bmp").c_str(), 0700), 0);
    writeRaw(latin1Folder + "/junk\xe9.bmp", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const QByteArray in = QFile::encodeName(path("in.bmp"));
    const struct {
        std::vector<QByteArray> arguments;
        QString message;
    } cases[] = {
        {{"decode", (latin1Folder + "/missing\xe9.bmp").c_str(), "out.bmp"}, "missing\uFFFD.bmp"},
        {{"decode", (latin1Folder + "/junk\xe9.bmp").c_str(), "out.bmp"}, "File format is not supported."},
        {{"decode", in, (latin1Folder + "/no\xe9/out.bmp").c_str()}, "no\uFFFD/out.bmp"},
        {{"decode", in, (latin1Folder + "/sub\xe9.bmp").c_str()}, "sub\uFFFD.bmp"}, // a folder is never replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const CliOutcome outcome = test::runCliBytes(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains(c.message)) << outcome.errors.toStdString();
        // A message must not show a descriptor path in place of the name the user typed.
        EXPECT_FALSE(outcome.errors.contains("/proc/self/fd")) << outcome.errors.toStdString();
    }
    // The same two entries as before the calls: no partial output, and neither the junk file nor
    // the folder replaced.
    EXPECT_EQ(rawEntries(latin1Folder), (std::vector<std::string>{"junk\xe9.bmp", "sub\xe9.bmp"}));
    // Nothing was written into the folder that was given as the output either.
    EXPECT_TRUE(rawEntries(latin1Folder + "/sub\xe9.bmp").empty());
}

} // namespace
} // namespace vistrel

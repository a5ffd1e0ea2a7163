/*
 * Checks how targets are handed to the desktop and how the program's "send to" desktop entry is
 * named, written and found. For targets, a handler that only records URLs stands in for the
 * desktop, so a test calls openTarget and then inspects the list. Entries are written to temporary
 * folders and read back, compared as text, and once started through a real launcher to show that
 * the quoting survives a round trip. Tests that change environment variables or the current folder
 * set them back, since these belong to the whole process.
 */
#include "core/program_texts.h"
#include "ui/common/shell_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vistrel::shell {
namespace {

// Records every URL openTarget hands to the desktop instead of opening it.
class OpenTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The handler captures this, so it must be taken out again in TearDown before the fixture
        // is destroyed.
        setOpenHandlerForTests([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override { setOpenHandlerForTests({}); }

    // Makes an empty file and returns its full path; the file is closed on return. EXPECT is used
    // because googletest's ASSERT macros only work in functions that return void.
    QString makeFile(const QString& name) {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        return file.fileName();
    }

    QTemporaryDir dir_;
    std::vector<QUrl> opened_;
};

TEST_F(OpenTargetTest, WebAddressesOpenAsThemselves) {
    const char* addresses[] = {"https://example.org/donate.html",
                               "http://example.org/download/vstl/install.exe",
                               "HTTPS://example.org/a?b=1&c=%20d", "mailto:someone@example.org"};
    for (const char* address : addresses) {
        opened_.clear();
        openTarget(address);
        ASSERT_EQ(opened_.size(), 1u) << address;
        // QUrl stores the scheme in lower case, so the capital HTTPS still compares equal, while
        // the query with its %20 has to arrive unchanged.
        EXPECT_EQ(opened_[0], QUrl(address, QUrl::StrictMode)) << address;
        EXPECT_FALSE(opened_[0].isLocalFile()) << address;
    }
}

TEST_F(OpenTargetTest, LocalPathsOpenLiterallyAsFileUrls) {
    // Characters that mean something in a URL or to a shell stay part of the file name.
    const QString targets[] = {makeFile("error log #2 (copy).log"), makeFile("; rm -rf ~"),
                               makeFile("$(touch pwned) `id` 50%.txt"), dir_.path(), dir_.path() + "/"};
    // The folder is tried with and without a trailing slash. Comparing through QFileInfo asks
    // whether both paths mean the same entry, not whether they are spelled alike.
    for (const QString& target : targets) {
        opened_.clear();
        openTarget(target);
        ASSERT_EQ(opened_.size(), 1u) << target.toStdString();
        EXPECT_TRUE(opened_[0].isLocalFile());
        // If the path were parsed as URL text, the '#' in the first name would start a fragment
        // and the file name would end at "error log ".
        EXPECT_TRUE(opened_[0].fragment().isEmpty()) << target.toStdString();
        EXPECT_EQ(QFileInfo(opened_[0].toLocalFile()), QFileInfo(target)) << target.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir_.filePath("pwned")));
}

TEST_F(OpenTargetTest, RelativePathIsResolvedAgainstTheCurrentFolder) {
    makeFile("a b.txt");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    openTarget("a b.txt");
    // Restored before the assertions, because a failed ASSERT leaves the test at once and later
    // tests would run in a folder that is about to be deleted.
    QDir::setCurrent(previous);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].toLocalFile(), QFileInfo(dir_.filePath("a b.txt")).absoluteFilePath());
}

TEST_F(OpenTargetTest, TargetsThatAreNeitherAnAddressNorAnExistingPathOpenNothing) {
    // An address needs a valid host, so a space in it or no host at all rules it out. Script and
    // file schemes are not accepted as addresses, even when the file URL names an existing folder.
    // A bare program name counts as a relative path, and no such file exists.
    const QString targets[] = {"",
                               dir_.filePath("missing.log"),
                               "; rm -rf ~",
                               "https://exa mple.org/",
                               "http://",
                               "javascript:alert(1)",
                               "file://" + dir_.path(),
                               "notepad.exe"};
    for (const QString& target : targets) {
        openTarget(target);
        EXPECT_TRUE(opened_.empty()) << target.toStdString();
        // Keeps one failing target from making the following ones fail too.
        opened_.clear();
    }
}

// Gives each test an empty folder in which the entry is written.
class SendToEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString readEntry(const QString& folder) {
        QFile file(sendToEntryPath(folder, texts::kProgramName));
        // A missing entry is reported here with its path; the text that comes back is then empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir_;
};

TEST_F(SendToEntryTest, FolderIsTheUsersApplicationsFolderWithoutTrailingSeparator) {
    // qgetenv returns an empty value both for an unset variable and for an empty one, so whether
    // it was set is noted separately and decides between restoring and unsetting.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // The trailing slash is deliberate input: the result must still hold a single separator before
    // "applications".
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data/").toUtf8());
    const QString folder = sendToFolder();
    if (wasSet)
        qputenv("XDG_DATA_HOME", previous);
    else
        qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder.toStdString(), (dir_.path() + "/data/applications").toStdString());
}

TEST_F(SendToEntryTest, EntryStartsTheProgramWithThePictureFiles) {
    const QString folder = dir_.path() + "/applications";
    // The space only needs the quotes, but the dollar sign is escaped twice and ends up behind two
    // backslashes in the file. Path= is not a command line, so there the same folder appears
    // without quotes or added backslashes.
    writeSendToEntry(folder, texts::kProgramName, "/opt/My $Pictures/vistrel", "/opt/My $Pictures/");
    EXPECT_EQ(sendToEntryPath(folder, texts::kProgramName), folder + "/example.vistrel.Vistrel6.SendTo.desktop");
    EXPECT_EQ(readEntry(folder), "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Version=1.0\n"
                                 "Name=Vistrel 6\n"
                                 "Exec=\"/opt/My \\\\$Pictures/vistrel\" %F\n"
                                 "Path=/opt/My $Pictures/\n"
                                 "Icon=example.vistrel.Vistrel6\n"
                                 "MimeType=image/jpeg;image/bmp;image/png;image/webp;image/avif;image/heic;image/heif;image/jxl;image/tiff;image/gif;\n"
                                 "NoDisplay=false\n"
                                 "Terminal=false\n");
}

TEST_F(SendToEntryTest, ExecQuotesEveryReservedCharacterOfTheProgramPath) {
    struct Case {
        const char* program;
        const char* execLine;
    };
    // Inside the quotes '"', '`', '$' and '\' get a backslash; the value's own escaping then
    // doubles every backslash. '%' is doubled so it is no field code.
    const Case cases[] = {
        {"/usr/bin/vistrel", R"(Exec="/usr/bin/vistrel" %F)"},
        {"/home/a b/it's; ~|&<>*?#/vistrel", R"(Exec="/home/a b/it's; ~|&<>*?#/vistrel" %F)"},
        {"/p/say \"hi\"/vistrel", R"(Exec="/p/say \\"hi\\"/vistrel" %F)"},
        {"/p/`id`/$HOME/vistrel", R"(Exec="/p/\\`id\\`/\\$HOME/vistrel" %F)"},
        {"/p/back\\slash/vistrel", R"(Exec="/p/back\\\\slash/vistrel" %F)"},
        {"/p/100%/vistrel", R"(Exec="/p/100%%/vistrel" %F)"},
        {"/p/line\nbreak/vistrel", R"(Exec="/p/line\nbreak/vistrel" %F)"},
    };
    // Only text is built, so none of these paths has to exist. One backslash becomes two by
    // quoting and four by the value's escaping. A line break is written as a backslash and an n,
    // which keeps Exec on one line; whole lines are compared, so a split value would not be found.
    for (const Case& c : cases) {
        const QStringList lines = sendToEntryText(texts::kProgramName, c.program, "/p/").split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.execLine))) << c.program << "\n"
                                                                   << lines.join(u'\n').toStdString();
    }
}

TEST_F(SendToEntryTest, ExistingEntryIsReplacedWholeAndMissingFolderIsMade) {
    const QString folder = dir_.path() + "/new/applications";
    // The first path is longer on purpose: if the second write did not cut the file, the tail of
    // the first would remain. Two folder levels are missing at this point.
    writeSendToEntry(folder, texts::kProgramName, "/first/program/with/a/rather/long/path/vistrel",
                     "/first/");
    writeSendToEntry(folder, texts::kProgramName, "/b/vistrel", "/b/");
    EXPECT_EQ(readEntry(folder), sendToEntryText(texts::kProgramName, "/b/vistrel", "/b/"));
    // Hidden files are listed too, so a temporary file left behind by the writing would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"example.vistrel.Vistrel6.SendTo.desktop"});
}

TEST_F(SendToEntryTest, FailureToWriteIsSilent) {
    // A file where the folder should be: nothing can be written, and nothing is thrown.
    QFile blocker(dir_.filePath("applications"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeSendToEntry(blocker.fileName(), texts::kProgramName, "/b/vistrel", "/b/");
    // The obstacle must still be a plain file and not have been replaced by a folder.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// The desktop's own launcher reads the entry back: the program, whose path holds every
// character that needs quoting, starts in the working folder with the chosen files.
TEST_F(SendToEntryTest, DesktopLauncherStartsTheProgramWithTheFiles) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "no gio launcher on this machine";
    const QString programFolder = dir_.path() + "/it's $HOME \"x\" `id` back\\slash";
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString program = programFolder + "/vistrel";
    const QString record = dir_.filePath("arguments.txt");
    {
        // The block closes the script before it is launched. This flushes its text, and Linux
        // refuses to execute a file that is still open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script prints its working folder and then each argument on a line of its own. It
        // writes to a temporary name and renames at the end, so the record never appears half
        // written.
        script.write("#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > \"$0.tmp\" && mv \"$0.tmp\" '" +
                     record.toUtf8() + "'\n");
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    const QString folder = dir_.path() + "/applications";
    writeSendToEntry(folder, texts::kProgramName, program, programFolder + "/");

    // A space and a semicolon would split these names if the launcher or the entry treated them as
    // separators.
    const QStringList files{dir_.filePath("a b.jpg"), dir_.filePath("c;d.png")};
    QProcess launcher;
    launcher.start(gio, QStringList{"launch", sendToEntryPath(folder, texts::kProgramName)} + files);
    ASSERT_TRUE(launcher.waitForFinished(30000));
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    // The launched program runs detached: wait (bounded) for the file it writes last.
    for (int i = 0; i < 300 && !QFile::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The wait ends after 300 * 100 ms = 30 seconds at the latest. If the program never started,
    // the record is missing and this open fails.
    QFile result(record);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The working folder comes first, without the slash that Path= ended in, followed by both
    // files from a single start, as %F passes them together. Skipping empty parts drops the piece
    // after the last line break.
    EXPECT_EQ(QString::fromUtf8(result.readAll()).split(u'\n', Qt::SkipEmptyParts),
              QStringList{programFolder} + files);
}

// The entry the options window writes and the installed one name, show and offer the program
// alike, under different ids so that neither hides the other.
TEST(SendToEntry, AgreesWithTheInstalledEntry) {
    QFile installed(QStringLiteral(VISTREL_SOURCE_DIR "/data/%1.desktop").arg(QLatin1String(texts::kDesktopId)));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QStringList installedLines = QString::fromUtf8(installed.readAll()).split(u'\n');
    const QStringList writtenLines = sendToEntryText(texts::kProgramName, "/usr/bin/vistrel", "/tmp/").split(u'\n');
    // Exec and Path depend on where the program lies and are left out. The equals sign belongs to
    // the key, so a translated line such as Name[de]= does not match.
    for (const char* key : {"Name=", "Icon=", "MimeType=", "Type="}) {
        const auto line = [key](const QStringList& lines) {
            for (const QString& l : lines)
                if (l.startsWith(QLatin1String(key)))
                    return l;
            return QString();
        };
        // A key missing from both texts would give two empty strings that compare equal, so the
        // installed one must be found first.
        EXPECT_FALSE(line(installedLines).isEmpty()) << key;
        EXPECT_EQ(line(installedLines), line(writtenLines)) << key;
    }
    EXPECT_NE(sendToFileName(), QFileInfo(installed.fileName()).fileName());
}

// Only an entry in a system applications folder counts as installed; the user's own folder,
// even holding a file of that name, does not.
TEST(SendToEntry, PackagedEntryIsLookedForInTheSystemFolders) {
    QTemporaryDir root;
    const QString system = root.filePath("system"), user = root.filePath("user");
    const QString entry = QLatin1String(texts::kDesktopId) + QStringLiteral(".desktop");
    ASSERT_TRUE(QDir().mkpath(system + "/applications") && QDir().mkpath(user + "/applications"));
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
    // The first of the two folders does not exist, so the search has to go on to the second.
    qputenv("XDG_DATA_DIRS", (root.filePath("absent") + ":" + system).toUtf8());
    qputenv("XDG_DATA_HOME", user.toUtf8());
    const auto touch = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    // The stages build on each other: no entry, one in the user's folder only, a folder of that
    // name in the system place, and finally a real file there. Only the last may count.
    EXPECT_FALSE(packagedEntryInstalled());
    ASSERT_TRUE(touch(user + "/applications/" + entry));
    EXPECT_FALSE(packagedEntryInstalled());
    ASSERT_TRUE(QDir().mkpath(system + "/applications/" + entry)); // a folder is no entry
    EXPECT_FALSE(packagedEntryInstalled());
    // The folder has to go before a file of the same name can be made.
    ASSERT_TRUE(QDir().rmdir(system + "/applications/" + entry));
    ASSERT_TRUE(touch(system + "/applications/" + entry));
    EXPECT_TRUE(packagedEntryInstalled());
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_DATA_HOME", dataHome);
}

} // namespace
} // namespace vistrel::shell

/*
 * Checks where the program keeps its work files, log, settings and language files, in the
 * installed layout and in the portable one. The fixture builds a throwaway usr/bin and passes its
 * own variables to decideFolders, so those tests depend neither on the user's environment nor on
 * where the test program lies. The last test works on the process-wide folders instead: it changes
 * them with setProgramFolder and has to set them back before it ends.
 */
#include "core/app_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

namespace vistrel::paths {
namespace {

// An executable folder in a temporary tree, and an environment the test fills in.
class DecideFolders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QMap<QString, QString> variables;

    // Ends with a slash, as the folder strings compared with it do, and so that a file name can be
    // appended directly.
    QString bin() const { return root.filePath(QStringLiteral("usr/bin")) + u'/'; }
    // A fatal failure here keeps the test body from running. HOME gets a fixed, made-up value so
    // that the expected paths can be written out as plain text.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(bin()));
        variables[QStringLiteral("HOME")] = QStringLiteral("/home/u");
    }
    Folders decide() const {
        // A variable missing from the map comes back as an empty QString, so to decideFolders
        // unset and empty look alike.
        return decideFolders(bin(), [this](const char* name) { return variables.value(QString::fromLatin1(name)); });
    }
    // Opening for writing creates the file, and it stays empty: its presence is what counts. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void mark() const {
        QFile marker(bin() + QLatin1String(kPortableMarker));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
};

TEST_F(DecideFolders, InstalledProgramUsesTheXdgFolders) {
    struct Case {
        const char* what;
        QMap<QString, QString> set;
        const char* work;
        const char* log;
        const char* config;
        const char* userLanguages;
    };
    // Each folder falls back to its default under HOME by itself. The value "/s/" shows that a
    // closing slash is not doubled in the result.
    const Case cases[] = {
        {"defaults under HOME", {}, "/home/u/.cache/vistrel/", "/home/u/.local/state/vistrel/",
         "/home/u/.config/vistrel/", "/home/u/.local/share/vistrel/Language"},
        {"variables set",
         {{"XDG_CACHE_HOME", "/c"}, {"XDG_STATE_HOME", "/s/"}, {"XDG_CONFIG_HOME", "/k"}, {"XDG_DATA_HOME", "/d"}},
         "/c/vistrel/", "/s/vistrel/", "/k/vistrel/", "/d/vistrel/Language"},
        // Relative or empty values are not folders the user chose.
        {"relative and empty values ignored",
         {{"XDG_CACHE_HOME", "rel"}, {"XDG_STATE_HOME", ""}, {"XDG_CONFIG_HOME", "./k"}, {"XDG_DATA_HOME", "d"}},
         "/home/u/.cache/vistrel/", "/home/u/.local/state/vistrel/", "/home/u/.config/vistrel/",
         "/home/u/.local/share/vistrel/Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto it = c.set.begin(); it != c.set.end(); ++it)
            variables[it.key()] = it.value();
        const Folders f = decide();
        EXPECT_EQ(f.layout, Layout::Installed);
        EXPECT_EQ(f.program, bin());
        EXPECT_EQ(f.work, QString::fromLatin1(c.work));
        EXPECT_EQ(f.log, QString::fromLatin1(c.log));
        EXPECT_EQ(f.config, QString::fromLatin1(c.config));
        EXPECT_EQ(f.textTemplate, f.config);
        // Fatal, because first() must not be called on an empty list.
        ASSERT_FALSE(f.languages.isEmpty());
        EXPECT_EQ(f.languages.first(), QString::fromLatin1(c.userLanguages));
        // An installed program must not put its own files beside the executable.
        for (const QString& folder : {f.work, f.log, f.config})
            EXPECT_FALSE(folder.startsWith(bin())) << folder.toStdString();
        // Takes this case's variables out again so that the next one starts with HOME alone.
        for (auto it = c.set.begin(); it != c.set.end(); ++it)
            variables.remove(it.key());
    }
}

TEST_F(DecideFolders, WithoutHomeTheAccountsHomeFolder) {
    // getpwuid returns a pointer into storage that a later call may overwrite, so the path is
    // copied into a QString right away.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString home = QFile::decodeName(account->pw_dir);
    // An empty HOME and a relative one are both passed over in favour of the account's folder.
    for (const char* value : {"", "relative/home"}) {
        variables[QStringLiteral("HOME")] = QString::fromLatin1(value);
        const Folders f = decide();
        EXPECT_EQ(f.work, home + "/.cache/vistrel/") << value;
        EXPECT_EQ(f.config, home + "/.config/vistrel/") << value;
    }
}

TEST_F(DecideFolders, WritableExecutableFolderWithoutMarkerIsStillInstalled) {
    // Root can write to /usr/bin; that alone never makes it the program folder.
    ASSERT_TRUE(QFileInfo(bin()).isWritable());
    EXPECT_EQ(decide().layout, Layout::Installed);
}

TEST_F(DecideFolders, InstalledLanguageFoldersUserFirstThenPrefixThenDataDirs) {
    variables[QStringLiteral("XDG_DATA_HOME")] = QStringLiteral("/d");
    variables[QStringLiteral("XDG_DATA_DIRS")] = QStringLiteral("/opt/share:relative::/usr/share/");
    // The prefix is the folder above bin, so usr/bin leads to usr/share. The path is cleaned
    // because the lists are compared as text.
    const QString prefixData = QDir::cleanPath(root.filePath(QStringLiteral("usr/share/vistrel/Language")));
    // Of the four parts of XDG_DATA_DIRS, the relative and the empty one drop out, and the closing
    // slash of the last leaves no double slash.
    EXPECT_EQ(decide().languages,
              QStringList({"/d/vistrel/Language", prefixData, "/opt/share/vistrel/Language", "/usr/share/vistrel/Language"}));

    variables.remove(QStringLiteral("XDG_DATA_DIRS"));
    // mid(2) skips the user's and the prefix's folders; what remains are the defaults used when
    // XDG_DATA_DIRS is not set.
    EXPECT_EQ(decide().languages.mid(2), QStringList({"/usr/local/share/vistrel/Language", "/usr/share/vistrel/Language"}));
}

TEST_F(DecideFolders, MarkerOrChosenFolderKeepsEverythingInTheProgramFolder) {
    // Set to show that the portable layout ignores the XDG variables: the work folder below is
    // still bin().
    variables[QStringLiteral("XDG_CACHE_HOME")] = QStringLiteral("/c");
    mark();
    Folders f = decide();
    EXPECT_EQ(f.layout, Layout::Portable);
    for (const QString& folder : {f.program, f.work, f.log, f.config})
        EXPECT_EQ(folder, bin());
    EXPECT_TRUE(f.textTemplate.isEmpty()); // the current folder
    EXPECT_EQ(f.languages, QStringList({QDir::cleanPath(bin() + "Language")}));

    // The marker is still in place, so this also shows that the variable wins over the
    // executable's own folder.
    variables[QStringLiteral("VISTREL_PROGRAM_DIR")] = QStringLiteral("/portable");
    f = decide();
    EXPECT_EQ(f.layout, Layout::Portable);
    EXPECT_EQ(f.work, QStringLiteral("/portable/"));
    EXPECT_EQ(f.config, QStringLiteral("/portable/"));
    EXPECT_EQ(f.languages, QStringList({"/portable/Language"}));
}

TEST_F(DecideFolders, MarkerMustBeAFile) {
    // A folder with the marker's name must not switch the layout.
    ASSERT_TRUE(QDir(bin()).mkdir(QString::fromLatin1(kPortableMarker)));
    EXPECT_EQ(decide().layout, Layout::Installed);
}

// This test program runs from the build tree, which carries the marker.
TEST(ProcessFolders, BuildTreeIsPortableAndTheOverrideTakesOver) {
    EXPECT_EQ(folders().layout, Layout::Portable);
    EXPECT_EQ(programFolder(), executableFolder());
    EXPECT_TRUE(QFileInfo(executableFolder() + QLatin1String(kPortableMarker)).isFile());

    QTemporaryDir chosen;
    setProgramFolder(chosen.path());
    EXPECT_EQ(fontRecordPath(), chosen.filePath(QStringLiteral("font.ini")));
    EXPECT_EQ(errorLogPath(), chosen.filePath(QStringLiteral("error.log")));
    // An empty argument selects the temp folder inside the program folder; a folder that is given
    // is used itself, with a closing slash added.
    EXPECT_EQ(tempDirectory(QString()), chosen.filePath(QStringLiteral("temp")) + u'/');
    EXPECT_EQ(tempDirectory(QStringLiteral("/t")), QStringLiteral("/t/"));
    EXPECT_EQ(templateFolder(), QDir::currentPath() + u'/');
    // Without a language folder of its own, the one beside the executable.
    EXPECT_EQ(languageFolders(), QStringList({executableFolder() + "Language"}));
    // Created in lower case but reported as "Language", so finding the folder does not depend on
    // the case of its first letter.
    ASSERT_TRUE(QDir(chosen.path()).mkdir("language"));
    EXPECT_EQ(languageFolders(), QStringList({chosen.filePath("Language")}));
    // An empty name drops the override; left in place, it would reach later tests in the same
    // process.
    setProgramFolder(QString());
    EXPECT_EQ(programFolder(), executableFolder());
}

} // namespace
} // namespace vistrel::paths

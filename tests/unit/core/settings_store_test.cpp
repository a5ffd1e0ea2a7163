/*
 * Runs SettingsStore against a configuration folder of the test's own and checks both what it
 * reads back and what it leaves on disk. The fixture redirects XDG_CONFIG_HOME, so the store must
 * be built after SetUp. Several tests plant a file, a lock or leftovers first, because the store
 * deals with those while it is being constructed. The rest cover defaults, conversion between
 * types, the typed keys (partly at compile time) and deletion of the whole store.
 */
#include "core/settings_keys.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process, so it is set anew for each test and points to
    // that test's folder. A store built before this would look in the real configuration folder or
    // in that of an earlier test.
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    QString folder() const { return config_.path() + QStringLiteral("/VSTL6"); }
    // Must be the path the store works out for itself, since the tests plant locks and leftovers
    // next to this name. The notice check in the first test would fail if the two differed.
    QString settingsFile() const { return folder() + QStringLiteral("/VSTL6.ini"); }
    void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir config_;
};

// The id of a process that has ended.
qint64 deadPid() {
    // The child leaves through _exit, which skips exit handlers and the flushing of copied output
    // buffers. waitpid then collects it: until that is done the id still belongs to a zombie and
    // would look alive to a check by signal.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A FIFO at the store's name would block the first read until some writer came; a device or a
// folder is no store either. Each reads as missing, with a notice, and is left as it is.
TEST_F(SettingsStoreTest, SomethingOtherThanAFileAtTheNameReadsAsMissingAndIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> plant;
        bool (*still)(const struct stat&);
    };
    // The device is /dev/zero, which never reports an end: a store that tried to read it whole
    // would not finish.
    const Case cases[] = {
        {"FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         [](const struct stat& s) { return S_ISFIFO(s.st_mode); }},
        {"link to a device",
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         [](const struct stat& s) { return S_ISLNK(s.st_mode); }},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         [](const struct stat& s) { return S_ISDIR(s.st_mode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last round planted; the folder itself goes too, so it is made again
        // before the next thing is put in it.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        c.plant(settingsFile());
        {
            // The inner block ends the store's life before the lstat below, so a write made as
            // late as its destructor would still be noticed.
            SettingsStore store;
            EXPECT_TRUE(store.notice().contains(settingsFile())) << store.notice().toStdString();
            EXPECT_EQ(store.read(keys::q), keys::q.fallback);
            // What is written holds for the session.
            store.write(keys::q, 31);
            EXPECT_EQ(store.read(keys::q), 31);
        }
        struct stat info {};
        // lstat and not stat, because the planted link must be seen as a link; stat would report
        // the device behind it.
        ASSERT_EQ(::lstat(QFile::encodeName(settingsFile()).constData(), &info), 0);
        EXPECT_TRUE(c.still(info));
    }
    // A regular file brings no notice.
    QDir(folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder()));
    // 12 is not the key's default of 74, so reading it proves that the value came from the file.
    put(settingsFile(), "[VSTL6]\nq=12\n");
    SettingsStore store;
    EXPECT_TRUE(store.notice().isEmpty());
    EXPECT_EQ(store.read(keys::q), 12);
}

TEST_F(SettingsStoreTest, AbsentKeysGiveEachReadersDefaultWithoutWritingIt) {
    SettingsStore store;
    EXPECT_EQ(store.readText(keys::last.name, "N/A"), "N/A");
    EXPECT_EQ(store.readInt(keys::q.name, 74), 74);
    // The same absent key is read with both defaults, so the answer can only come from the
    // argument.
    EXPECT_TRUE(store.readBool(keys::progressive.name, true));
    EXPECT_FALSE(store.readBool(keys::progressive.name, false));
    EXPECT_FALSE(store.contains(keys::q.name));
}

TEST_F(SettingsStoreTest, WritesLandInTheFileAtOnceAsDecimalText) {
    SettingsStore store;
    store.writeInt(keys::q.name, 33);
    store.writeBool(keys::fs.name, true);
    store.writeText(keys::last.name, "/pics/a b.jpg");
    // Opened while the store is still alive, so the values must be there without waiting for its
    // destructor. A bool has to appear as "1", not as the "true" that QSettings would write for
    // one.
    QSettings raw(store.fileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("VSTL6/q").toString(), "33");
    EXPECT_EQ(raw.value("VSTL6/fs").toString(), "1");
    EXPECT_EQ(raw.value("VSTL6/last").toString(), "/pics/a b.jpg");
    EXPECT_TRUE(store.fileName().startsWith(config_.path()));
}

TEST_F(SettingsStoreTest, ReadersOfAnotherTypeConvertTextOrFallBack) {
    SettingsStore store;
    struct Case {
        const char* stored;
        bool fallback;
        bool expected;
    };
    // Text that is a number counts as true unless it is zero, so "-3" gives true. Those cases use
    // a fallback opposite to the expected value, so a fallback returned by mistake would show.
    // "yes" is no number and gives back whichever fallback was passed.
    const Case cases[] = {{"5", false, true},    {"0", true, false}, {"yes", true, true},
                          {"yes", false, false}, {"1", false, true}, {"-3", false, true}};
    for (const Case& c : cases) {
        store.writeText(keys::fs.name, c.stored);
        EXPECT_EQ(store.readBool(keys::fs.name, c.fallback), c.expected) << c.stored << " fallback " << c.fallback;
    }
    store.writeText(keys::q.name, "abc");
    EXPECT_EQ(store.readInt(keys::q.name, 74), 74);
    store.writeInt(keys::q.name, 0);
    EXPECT_EQ(store.readText(keys::q.name, "x"), "0");
}

// A typed key reads its own default when absent or unreadable, a reader's default where one
// is given, and round-trips what is written in its own type.
TEST_F(SettingsStoreTest, TypedKeysReadTheirDefaultsAndRoundTrip) {
    SettingsStore store;
    EXPECT_EQ(store.read(keys::q), keys::kDefaultQuality);
    // The constant alone would let the default change unnoticed; the literal pins its value.
    EXPECT_EQ(store.read(keys::q), 74);
    EXPECT_EQ(store.read(keys::qM), 76);
    EXPECT_EQ(store.read(keys::cpos), keys::kCopyrightUpLeft);
    EXPECT_EQ(store.read(keys::cptext), "By Ostrik");
    EXPECT_EQ(store.read(keys::lang), "English");
    EXPECT_EQ(store.read(keys::tempdir), "");
    EXPECT_TRUE(store.read(keys::progressive));
    EXPECT_TRUE(store.read(keys::openexport));
    EXPECT_FALSE(store.read(keys::autocolor));
    // Readers with their own defaults.
    EXPECT_TRUE(store.read(keys::aspectt, true));
    EXPECT_EQ(store.read(keys::last, QStringLiteral("N/A")), "N/A");
    EXPECT_EQ(store.read(keys::dx, 640), 640);
    // Walks over the full list of keys after the reads above, so a default stored by any of them
    // would be found.
    for (const keys::Key& key : keys::kAll)
        EXPECT_FALSE(store.contains(key.name)) << key.name << " was written by a read";

    store.write(keys::q, 33);
    store.write(keys::fs, true);
    store.write(keys::cptext, QStringLiteral("(c) Me \u00A9"));
    EXPECT_EQ(store.read(keys::q), 33);
    // A default given by the reader applies only when nothing usable is stored: 33 wins over 10.
    EXPECT_EQ(store.read(keys::q, 10), 33);
    EXPECT_TRUE(store.read(keys::fs));
    EXPECT_EQ(store.read(keys::cptext), QStringLiteral("(c) Me \u00A9"));
    QSettings raw(store.fileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("VSTL6/fs").toString(), "1");

    // Text that is no number gives the key's default, or the reader's.
    store.writeText(keys::q.name, "abc");
    store.writeText(keys::progressive.name, "yes");
    EXPECT_EQ(store.read(keys::q), keys::kDefaultQuality);
    EXPECT_EQ(store.read(keys::q, 50), 50);
    EXPECT_TRUE(store.read(keys::progressive));
    // The key's own default is true, so false can only be the reader's.
    EXPECT_FALSE(store.read(keys::progressive, false));
}

// A value of the wrong type for a key does not compile.
template <typename Key, typename Value>
concept Writable = requires(SettingsStore& store, const Key& key, Value value) {
    // Inside a requires expression the call is only checked for validity and never run, so no
    // store is needed.
    store.write(key, value);
};
template <typename Key, typename Value>
concept ReadableWith = requires(const SettingsStore& store, const Key& key, Value value) {
    store.read(key, value);
};
static_assert(Writable<keys::IntKey, int> && Writable<keys::BoolKey, bool> &&
              Writable<keys::TextKey, QString>);
// The language would turn a bool into an int, or an int into a bool, without a word. These lines
// hold only as long as the overloads refuse such conversions, so loosening the signatures stops
// the build here.
static_assert(!Writable<keys::IntKey, bool> && !Writable<keys::BoolKey, int> &&
              !Writable<keys::IntKey, QString>);
static_assert(ReadableWith<keys::IntKey, int> && !ReadableWith<keys::IntKey, bool>);
static_assert(ReadableWith<keys::BoolKey, bool> && !ReadableWith<keys::BoolKey, int>);

TEST_F(SettingsStoreTest, LockOfADeadWriterIsTakenAtOnce) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A process id means something only on the machine that gave it out, so the lock has to name
    // this host for its owner to be judged dead.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* name;
        QByteArray lock;
    } cases[] = {
        // Qt's lock layout: process id, program name, host name.
        {"this program, ended", QByteArray::number(deadPid()) + "\nvistrel\n" + host + "\n"},
        {"another program, ended", QByteArray::number(deadPid()) + "\nsomething-else\n" + host + "\n"},
        // A writer that died right after creating the lock, or could not fill it (a full disk):
        // the toolkit alone would wait half a minute for these.
        {"empty", ""},
        {"unreadable", "not a lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(settingsFile() + ".lock", c.lock);
        QFile lock(settingsFile() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        // put has just given the lock the current time, so it is set back ten seconds here, making
        // it look older than a lock still being filled in. setFileTime needs the file open, hence
        // the QFile around it.
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
        lock.close();
        SettingsStore store;
        // Checked before the first write: the constructor alone must have cleared the lock.
        EXPECT_FALSE(QFile::exists(settingsFile() + ".lock"));
        store.writeInt(keys::q.name, 12);
        EXPECT_EQ(store.readInt(keys::q.name, 0), 12);
    }
}

TEST_F(SettingsStoreTest, LockOfARunningWriterStays) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QLockFile held(settingsFile() + ".lock");
    // The holder is this very process, so the id in the lock belongs to a running program. The
    // temporary planted next must stay as well, since it may be the output of the lock's owner.
    ASSERT_TRUE(held.tryLock(0));
    put(settingsFile() + ".Ab3dEf", "a write under way");
    SettingsStore store;
    EXPECT_TRUE(QFile::exists(settingsFile() + ".lock"));
    EXPECT_TRUE(QFile::exists(settingsFile() + ".Ab3dEf"));
    held.unlock();
}

TEST_F(SettingsStoreTest, TemporariesOfUnfinishedWritesAreRemovedAtStart) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    put(settingsFile(), "[VSTL6]\nq=40\n");
    for (const char* left : {".Ab3dEf", ".QxZ09k"})
        put(settingsFile() + left, "[VSTL6]\nq=1");
    // These names come close to a temporary's without being one. ".Ab3dEfG" has seven characters
    // after the dot instead of six, "other.Ab3dEf" belongs to another file, and "backup" has six
    // letters as well, so length alone cannot be the rule.
    const QStringList kept = {"VSTL6.ini", "VSTL6.ini.backup", "VSTL6.ini.Ab3dEfG", "other.Ab3dEf"};
    for (const QString& name : kept.mid(1))
        put(folder() + u'/' + name, "keep");
    SettingsStore store;
    QStringList present = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    // Both lists go through the same sort, because QDir's own order ignores case and QStringList's
    // does not.
    present.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(present, expected);
    // The leftovers hold q=1, so 40 shows that none of them took the place of the real file.
    EXPECT_EQ(store.readInt(keys::q.name, 0), 40);
}

TEST_F(SettingsStoreTest, DeleteAllRemovesTheStoreAndLaterWritesStillWork) {
    SettingsStore store;
    for (const keys::Key& key : keys::kAll)
        store.writeText(key.name, "7");
    store.deleteAll();
    EXPECT_FALSE(QFile::exists(store.fileName()));
    for (const keys::Key& key : keys::kAll)
        EXPECT_FALSE(store.contains(key.name)) << key.name;
    EXPECT_EQ(store.readInt(keys::dx.name, 1280), 1280);
    store.writeInt(keys::dx.name, 640);
    // A second store, opened while the first still lives, must find 640: the write after deleteAll
    // has to create the file again and not just keep the value in memory.
    SettingsStore reopened;
    EXPECT_EQ(reopened.readInt(keys::dx.name, 1280), 640);
}

} // namespace
} // namespace vistrel

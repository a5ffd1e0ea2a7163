/*
 * Checks how the private writers and the user-file writers treat what already stands at the target
 * name: files, links, FIFOs, folders, another user's file. Several table-driven tests empty the
 * fixture's temporary folder between rounds, plant something, call a writer, then judge the result
 * by lstat, by content and by the folder listing. The listing matters as much as the content,
 * since a left temporary shows only there. Conditions that would disturb the test process itself
 * (a SIGKILL, a tiny mounted file system, dropped privileges) are set up in child processes, which
 * report back through an exit code and a text.
 */
#include "core/bmp_writer.h"
#include "core/error.h"
#include "core/picture_file.h"
#include "core/safe_file.h"

#include "child_process.h"
#include "support/picture_makers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <system_error>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {
namespace {

// Gives the message the standard library has for an errno value, so the tests can look for the
// system's own reason inside an Error's text without spelling out wording that differs between
// systems.
std::string systemText(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// The cases of the table-driven tests below are lambdas that plant things through the fixture.
class SafeFileTest : public ::testing::Test {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QByteArray native(const QString& name) const { return QFile::encodeName(path(name)); }

    // An ASSERT here returns only from put, not from the calling test; the failure is recorded and
    // the caller goes on. The data is flushed and the file closed when the QFile goes out of
    // scope, so a writer called afterwards meets a complete file.
    void put(const QString& name, const Bytes& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // Follows links, as an ordinary open does. A file that cannot be opened and an empty file both
    // give empty bytes, so a comparison proves something only when the expected content is not
    // empty.
    Bytes content(const QString& name) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = file.readAll();
        return Bytes(all.begin(), all.end());
    }
    // Looks at the name itself and not at what a link points to, which is how the tests tell a
    // replaced link from a followed one. The struct starts zeroed: after a failed lstat the mode
    // is 0 and checks such as S_ISREG fail too, instead of reading garbage.
    struct stat lstatOf(const QString& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(native(name).constData(), &st), 0) << name.toStdString();
        return st;
    }
    // Hidden brings in names that start with a dot, and System brings in FIFOs and dangling links,
    // which QDir otherwise leaves out. Without these filters a leftover could go unseen. QDir
    // sorts by name unless told otherwise, so the result can be compared with a list written in
    // that order.
    QStringList entries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Public, like the helpers, because the planting lambdas reach the folder through a fixture
    // reference. GoogleTest builds a new fixture object for each test, so nothing planted in one
    // test is there in the next.
    QTemporaryDir dir_;
};

// ---- private files (the working copy in a shared temp folder) ----

TEST_F(SafeFileTest, PrivateFileIsNewOwnerOnlyAndReplacesALinkWithoutFollowingIt) {
    // Differs in both length and value from the older file of 9000 ones: writing over that file
    // without cutting it would leave 6000 old bytes at the end, and the content check would fail.
    const Bytes bytes(3000, 0x5A);
    const Bytes victimContent = {'k', 'e', 'e', 'p'};
    const struct {
        const char* name;
        std::function<void(SafeFileTest&)> plant;
    } cases[] = {
        {"nothing at the name", [](SafeFileTest&) {}},
        {"an older file of ours", [](SafeFileTest& t) { t.put("temp.bmp", Bytes(9000, 1)); }},
        {"a symlink to another file",
         [](SafeFileTest& t) {
             ASSERT_EQ(::symlink(t.native("victim").constData(), t.native("temp.bmp").constData()), 0);
         }},
        {"a dangling symlink",
         [](SafeFileTest& t) {
             ASSERT_EQ(::symlink(t.native("absent").constData(), t.native("temp.bmp").constData()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // removeRecursively deletes the folder itself as well as what is in it, so mkpath has to
        // make it again before anything can be planted. Links are removed as links, not followed.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        put("victim", victimContent);
        c.plant(*this);
        writePrivateFile(path("temp.bmp"), bytes);
        const struct stat st = lstatOf("temp.bmp");
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the name holds a regular file, not the link";
        // The mask 07777 drops the file type and keeps the permission bits together with setuid,
        // setgid and sticky, so none of those may be set either.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(content("temp.bmp"), bytes);
        EXPECT_EQ(content("victim"), victimContent) << "the link's target is untouched";
        // Matters for the dangling link: opening it for creation in the ordinary way would follow
        // it and make "absent", even though the link itself would look unchanged.
        EXPECT_FALSE(QFileInfo::exists(path("absent")));
        EXPECT_EQ(entries(), (QStringList{"temp.bmp", "victim"})) << "no temporary file left";
    }
}

TEST_F(SafeFileTest, PrivateFileRefusesWhatIsNotARegularFileOfOurs) {
    const struct {
        const char* name;
        std::function<bool(SafeFileTest&)> plant; // false: cannot be made here
        const char* reason;
        // Judges the lstat result after the refused write. For the other user's file the size is
        // part of the check: it was planted with 10 bytes and the refused write carries 100.
        std::function<bool(const struct stat&)> unchanged;
    } cases[] = {
        {"a directory", [](SafeFileTest& t) { return QDir(t.dir_.path()).mkdir("temp.bmp"); },
         "not a regular file", [](const struct stat& st) { return S_ISDIR(st.st_mode); }},
        {"a FIFO", [](SafeFileTest& t) { return ::mkfifo(t.native("temp.bmp").constData(), 0600) == 0; },
         "not a regular file", [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"another user's file",
         [](SafeFileTest& t) {
             t.put("temp.bmp", Bytes(10, 3));
             // The case needs a user called nobody, a test process that is not that user, and the
             // right to give files away, which normally means root. A gid of -1 tells chown to
             // leave the group alone.
             const long uid = test::nobodyUid();
             return uid >= 0 && long(::geteuid()) != uid &&
                    ::chown(t.native("temp.bmp").constData(), uid_t(uid), gid_t(-1)) == 0;
         },
         "another user", [](const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size == 10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        // Only this round is passed over. GTEST_SKIP would leave the whole test and with it the
        // cases that can still run.
        if (!c.plant(*this)) {
            std::cout << "[  SKIPPED ] " << c.name << ": cannot be made by this user\n";
            continue;
        }
        try {
            writePrivateFile(path("temp.bmp"), Bytes(100, 7));
            // Reached only if the write went through. ADD_FAILURE records the failure without
            // throwing, so the checks after the catch block still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Both the reason and the file name must be in the message; checking for an Error
            // alone would also accept a failure from some unrelated cause.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("temp.bmp"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(c.unchanged(lstatOf("temp.bmp")));
        EXPECT_EQ(entries(), QStringList{"temp.bmp"}) << "no temporary file left";
    }
}

TEST_F(SafeFileTest, PrivateReadTakesTheStartOfARegularFileOnly) {
    put("plain", Bytes{1, 2, 3, 4, 5});
    // The second argument is an upper limit, not a demand: 3 cuts the five-byte file to its first
    // three bytes, while 100 simply gives all five.
    EXPECT_EQ(readPrivateFile(path("plain"), 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(readPrivateFile(path("plain"), 100), (Bytes{1, 2, 3, 4, 5}));
    // The link points to the file that was just read without trouble, so the refusal below can
    // only come from the link itself.
    ASSERT_EQ(::symlink(native("plain").constData(), native("link").constData()), 0);
    ASSERT_EQ(::mkfifo(native("fifo").constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    // A FIFO without a writer would block an ordinary open: this one must return at once.
    for (const char* name : {"missing", "link", "fifo", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(readPrivateFile(path(QString::fromLatin1(name)), 100), Error);
    }
}

TEST_F(SafeFileTest, TemporaryOfAWriterKilledMidWriteIsRemovedLater) {
    for (const bool privateFile : {false, true}) {
        SCOPED_TRACE(privateFile ? "private file" : "user file");
        const QString target = path(privateFile ? "private.bin" : "user.jpg");
        // SIGKILL cannot be caught, so no destructor or handler in the child gets to clean up.
        // This is the one way here to leave a real temporary behind, and it has to happen in a
        // child or the test program would die with it.
        const test::ChildOutcome killed = test::runInChild([&](std::string&) {
            const FileContent content = [](const ByteSink& sink) {
                sink(Bytes(1 << 17, 7)); // past the write buffer: the temporary holds data
                ::raise(SIGKILL);
            };
            privateFile ? writePrivateFile(target, content) : writeFileAtomically(target, content);
            return 0;
        });
        ASSERT_EQ(killed.signal, SIGKILL);
        // The target name was never filled, so the single entry is the temporary. The count holds
        // in the second round too, because the first ends with an empty folder.
        ASSERT_EQ(entries().size(), 1);
        // The second argument is a cut-off: only temporaries last changed before it go. A minute
        // ago lies before the child's write, so nothing is removed; one second ahead lies after
        // it, so the same file goes and the count is 1.
        EXPECT_EQ(removeLeftTemporaries(dir_.path(), QDateTime::currentDateTime().addSecs(-60)), 0)
            << "a temporary changed after the given time stays";
        EXPECT_EQ(removeLeftTemporaries(dir_.path(), QDateTime::currentDateTime().addSecs(1)), 1);
        EXPECT_TRUE(entries().isEmpty());
    }
}

TEST_F(SafeFileTest, WorkingCopyIsTheBmpOfThePictureWrittenPrivately) {
    const Picture picture = test::makePhotoLikePicture(301, 203); // rows need padding
    put("victim", {'v'});
    ASSERT_EQ(::symlink(native("victim").constData(), native("temp.bmp").constData()), 0);
    writeWorkingCopy(path("temp.bmp"), picture);
    // Ties the two ways of making a BMP together: the working copy on disk must match byte for
    // byte what encodeBmp builds in memory.
    EXPECT_EQ(content("temp.bmp"), encodeBmp(picture));
    EXPECT_EQ(lstatOf("temp.bmp").st_mode & 07777, 0600u);
    EXPECT_EQ(content("victim"), Bytes{'v'});
}

// ---- files the user names (save, export) ----

TEST_F(SafeFileTest, UserFileRefusesATargetThatIsNotARegularFile) {
    const struct {
        const char* name;
        std::function<bool(SafeFileTest&)> plant;
        std::function<bool(const struct stat&)> unchanged;
    } cases[] = {
        {"a FIFO", [](SafeFileTest& t) { return ::mkfifo(t.native("out.jpg").constData(), 0600) == 0; },
         [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"a directory", [](SafeFileTest& t) { return QDir(t.dir_.path()).mkdir("out.jpg"); },
         [](const struct stat& st) { return S_ISDIR(st.st_mode); }},
        {"a symlink of ours to a FIFO",
         [](SafeFileTest& t) {
             // The link belongs to the user running the test, so its owner gives no ground for
             // refusal; what it leads to does. The check afterwards uses lstat and expects the
             // link itself to be still there.
             return ::mkfifo(t.native("pipe").constData(), 0600) == 0 &&
                    ::symlink(t.native("pipe").constData(), t.native("out.jpg").constData()) == 0;
         },
         [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
    };
    // The writers for raw bytes, BMP and PNG must all refuse in the same way. With three targets
    // this makes nine rounds. A plain open of a FIFO for writing waits for a reader, so a writer
    // that skipped the check would hang here rather than fail.
    const std::function<void(const QString&)> writers[] = {
        [](const QString& p) { writeFileAtomically(p, Bytes(64, 1)); },
        [](const QString& p) { writeBmpFile(p, test::makeGradientPicture(3, 3)); },
        [](const QString& p) { writePngFile(p, test::makeGradientPicture(3, 3)); },
    };
    for (const auto& c : cases) {
        for (const auto& write : writers) {
            SCOPED_TRACE(c.name);
            QDir(dir_.path()).removeRecursively();
            QDir().mkpath(dir_.path());
            ASSERT_TRUE(c.plant(*this));
            // Taken after planting, because the cases leave different entries: the link case has
            // both "out.jpg" and "pipe", the others only "out.jpg".
            const QStringList before = entries();
            try {
                write(path("out.jpg"));
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(c.unchanged(lstatOf("out.jpg")));
            EXPECT_EQ(entries(), before) << "no temporary file left";
        }
    }
}

TEST_F(SafeFileTest, UserFileReplacesKeepingPermissionsAndWritesThroughOurOwnLink) {
    put("photo.jpg", Bytes(5000, 1));
    // 0640 is neither the 0600 of private files nor the usual 0644 of new ones, so finding it
    // after the write shows that the mode was carried over from the old file.
    ASSERT_EQ(::chmod(native("photo.jpg").constData(), 0640), 0);
    writeFileAtomically(path("photo.jpg"), Bytes(10, 2));
    EXPECT_EQ(content("photo.jpg"), Bytes(10, 2));
    EXPECT_EQ(lstatOf("photo.jpg").st_mode & 07777, 0640u);

    // The target is a relative name, which the system resolves from the folder that holds the
    // link. The private writer replaces a link at its name; here the link must survive and
    // photo.jpg must get the new bytes.
    ASSERT_EQ(::symlink("photo.jpg", native("link.jpg").constData()), 0);
    writeFileAtomically(path("link.jpg"), Bytes(20, 3));
    EXPECT_TRUE(S_ISLNK(lstatOf("link.jpg").st_mode)) << "the link stays a link";
    EXPECT_EQ(content("photo.jpg"), Bytes(20, 3));
    EXPECT_EQ(entries(), (QStringList{"link.jpg", "photo.jpg"}));
}

TEST_F(SafeFileTest, AFailingProducerKeepsTheOldFileAndLeavesNothingBehind) {
    put("out.bmp", Bytes(100, 9));
    put("temp.bmp", Bytes(100, 9));
    // Hands over 200000 bytes before throwing, so the failure comes in the middle of the output
    // and not before it starts. The Error must reach the caller, and the old 100 bytes must still
    // be there under both names.
    const auto failing = [](const ByteSink& sink) {
        sink(Bytes(200000, 4));
        throw Error("producer failed");
    };
    EXPECT_THROW(writeFileAtomically(path("out.bmp"), failing), Error);
    EXPECT_THROW(writePrivateFile(path("temp.bmp"), failing), Error);
    EXPECT_EQ(content("out.bmp"), Bytes(100, 9));
    EXPECT_EQ(content("temp.bmp"), Bytes(100, 9));
    EXPECT_EQ(entries(), (QStringList{"out.bmp", "temp.bmp"}));
}

// A full disk: a tiny file system mounted in a private mount namespace of a child process, so
// nothing outside the child ever sees it.
TEST_F(SafeFileTest, FullDiskGivesTheSystemsReasonAndKeepsTheOldFile) {
    const Bytes old(1000, 5);
    // Each output is far beyond the 64 KiB of the file system: 1 << 20 is 1048576 bytes, and 600 x
    // 600 pixels would be 360000 bytes even at one byte per pixel.
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"user file", [](const QString& p) { writeFileAtomically(p, Bytes(1 << 20, 6)); }},
        {"private file", [](const QString& p) { writePrivateFile(p, Bytes(1 << 20, 6)); }},
        {"streamed BMP", [](const QString& p) { writeBmpFile(p, test::makeGradientPicture(600, 600)); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const QString mountPoint = path("small");
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        // Failures recorded by the test macros in another process would not reach this one, so the
        // child returns a number for each outcome: 2 for a failed setup, 3 for no error, 4 for a
        // damaged old file, 5 for a left temporary.
        const test::ChildOutcome outcome = test::runInChild([&](std::string& report) {
            const QByteArray point = QFile::encodeName(mountPoint);
            // The order counts: first a mount namespace of its own, then all mounts in it made
            // private so that nothing spreads back to the parent, and only then the tmpfs. The
            // mount disappears together with the child's namespace.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0) {
                report = "cannot mount a small file system here: " + systemText(errno);
                return test::kChildSkipped;
            }
            const QString target = mountPoint + "/out.bmp";
            QFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(old.data()),
                                                               qint64(old.size())) != qint64(old.size()))
                return 2;
            // Flushes the old content to the disk before the writer under test starts; the later
            // comparison relies on it.
            file.close();
            try {
                w.write(target);
                report = "no error";
                return 3;
            } catch (const Error& e) {
                report = e.what();
            }
            QFile check(target);
            if (!check.open(QIODevice::ReadOnly) || check.readAll() != QByteArray(1000, 5)) {
                report += " / the old file was damaged";
                return 4;
            }
            if (QDir(mountPoint).entryList(QDir::Files | QDir::Hidden) != QStringList{"out.bmp"}) {
                report += " / a temporary file was left";
                return 5;
            }
            return 0;
        });
        if (outcome.exitCode == test::kChildSkipped)
            GTEST_SKIP() << outcome.report;
        EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
        // The child keeps the Error's text at the front of its report, even when it adds a
        // complaint of its own, so the reason and the file name can both be looked for here.
        EXPECT_NE(outcome.report.find(systemText(ENOSPC)), std::string::npos) << outcome.report;
        EXPECT_NE(outcome.report.find("out.bmp"), std::string::npos) << outcome.report;
    }
}

// A writable file in a folder that refuses new files. As root, permission bits only apply
// after dropping to "nobody" in a child process.
TEST_F(SafeFileTest, ReadOnlyFolderFallsBackToWritingAWritableFileInPlace) {
    const bool root = ::geteuid() == 0;
    // Has to come before the chown below: a uid of -1 would mean "leave the owner as it is", and
    // the file would silently stay root's.
    if (root && test::nobodyUid() < 0)
        GTEST_SKIP() << "no user \"nobody\" to drop to";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0); // nobody may enter
    const QString folder = path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        bool fileWritable;
    } cases[] = {{"writable file", true}, {"read-only file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + "/out.jpg";
        const QByteArray native = QFile::encodeName(target);
        const QByteArray nativeFolder = QFile::encodeName(folder);
        ::chmod(nativeFolder.constData(), 0755);
        // Removing a file needs write permission on its folder, not on the file, which is why the
        // folder is opened up again first: an earlier round may have left it at 0555.
        QFile::remove(target);
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4000, 'o'));
        }
        // The folder stays root's while the file goes to nobody, so 0644 lets the child write the
        // file but not create one beside it. The read-only file stays root's, with 0444.
        if (root && c.fileWritable)
            ASSERT_EQ(::chown(native.constData(), uid_t(test::nobodyUid()), gid_t(test::nobodyGid())), 0);
        ASSERT_EQ(::chmod(native.constData(), c.fileWritable ? 0644 : 0444), 0);
        if (!root)
            ASSERT_EQ(::chmod(nativeFolder.constData(), 0555), 0);
        // As root the folder stays root's 0755: nobody may not create files in it.

        const test::ChildOutcome outcome = test::runInChild([&](std::string& report) {
            if (!test::dropRootToNobody()) {
                report = "cannot drop root privileges here: " + systemText(errno);
                return test::kChildSkipped;
            }
            try {
                // Ten bytes over an old file of 4000: without cutting the file to its new length,
                // 3990 old bytes would remain after them.
                writeFileAtomically(target, Bytes(10, 'n'));
                return 0;
            } catch (const Error& e) {
                report = e.what();
                return 1;
            }
        });
        ::chmod(nativeFolder.constData(), 0755);
        if (outcome.exitCode == test::kChildSkipped)
            GTEST_SKIP() << outcome.report;

        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        if (c.fileWritable) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.report;
            EXPECT_EQ(now, QByteArray(10, 'n')) << "written in place and cut to the new length";
        } else {
            // With neither a new file nor a write in place possible, the caller must get an Error
            // that carries the system's "permission denied" text, and the old 4000 bytes must be
            // intact.
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.report.find(systemText(EACCES)), std::string::npos) << outcome.report;
            EXPECT_EQ(now, QByteArray(4000, 'o'));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"out.jpg"});
    }
}

} // namespace
} // namespace vistrel

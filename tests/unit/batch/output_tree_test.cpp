// The output tree: a run clears only the temporaries whose writers are gone, never follows a
// folder link planted below the export folder, and claims each output name exclusively.
#include "batch/batch_run.h"
#include "batch/batch_worker.h"
#include "batch/output_tree.h"
#include "batch_fixture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

// Runs the job with one worker until it has finished (at most a minute); the error lines.
QStringList runToEnd(const Job& job) {
    BatchRun run(1);
    QEventLoop loop;
    QObject::connect(&run, &BatchRun::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    EXPECT_TRUE(run.start(job));
    loop.exec();
    return run.errorLines();
}

Job jobInto(const QString& out, const QStringList& files) {
    Job job;
    job.files = files;
    job.exportFolder = out;
    job.quality = 70;
    job.replaceExisting = false;
    return job;
}

// A temporary as a writer in another process holds it: open and locked for as long as it lives.
class HeldTemporary {
public:
    explicit HeldTemporary(const QString& path) {
        test::writeBytes(path, "partial");
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~HeldTemporary() { ::close(fd_); }

private:
    int fd_ = -1;
};

class OutputTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
    }
    QString out() const { return dir_.filePath(QStringLiteral("out")); }
    QStringList present(const QString& folder) const {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    QTemporaryDir dir_;
};

TEST_F(OutputTreeTest, RunStartRemovesOnlyTemporariesWhoseWriterIsGone) {
    ASSERT_TRUE(QDir().mkpath(out() + QStringLiteral("/sub")));
    // A killed writer's temporary (nobody holds its lock), however new.
    test::writeBytes(out() + QStringLiteral("/.vistrel-4242-0k3j5h2m9x1qz.part"), "partial");
    // Another run's write under way, however old its file: it holds its lock.
    const HeldTemporary busy(out() + QStringLiteral("/.vistrel-77-busy.part"));
    const QStringList notOurs = {QStringLiteral(".vistrel-x1-abc.part"), QStringLiteral(".vistrel-12-.part"),
                                 QStringLiteral("vistrel-12-abc.part"), QStringLiteral(".vistrel-12-ABC.part"),
                                 QStringLiteral(".notes.part")};
    for (const QString& name : notOurs)
        test::writeBytes(out() + u'/' + name, "x");
    test::writeBytes(out() + QStringLiteral("/sub/.vistrel-1-gone.part"), "x"); // not written to by this run

    test::writeJpeg(dir_.filePath(QStringLiteral("in/a.jpg")), 40, 30);
    EXPECT_TRUE(runToEnd(jobInto(out(), {dir_.filePath(QStringLiteral("in/a.jpg"))})).isEmpty());

    QStringList expected = notOurs + QStringList{QStringLiteral(".vistrel-77-busy.part"), QStringLiteral("a.jpg")};
    expected.sort();
    EXPECT_EQ(present(out()), expected);
    EXPECT_TRUE(QFile::exists(out() + QStringLiteral("/sub/.vistrel-1-gone.part")));
}

TEST_F(OutputTreeTest, MirroredRunClearsEveryFolderItWritesTo) {
    const QString source = dir_.filePath(QStringLiteral("in/deep/a.jpg"));
    test::writeJpeg(source, 40, 30);
    Job job = jobInto(out(), {source});
    job.mirrorFolders = true;
    job.searchRoots = {dir_.filePath(QStringLiteral("in"))};
    const QString mirrored = out() + QStringLiteral("/deep");
    test::writeBytes(mirrored + QStringLiteral("/.vistrel-9-left.part"), "partial");
    EXPECT_TRUE(runToEnd(job).isEmpty());
    EXPECT_EQ(present(mirrored), QStringList{QStringLiteral("a.jpg")});
}

// Someone who may write into the shared tree plants a link where a mirrored folder goes; a run
// (replacing or resuming) must neither write through it nor replace what it leads to.
TEST_F(OutputTreeTest, APlantedFolderLinkIsRefusedWithAnErrorLine) {
    const QString source = dir_.filePath(QStringLiteral("in/trip/day/a.jpg"));
    test::writeJpeg(source, 40, 30);
    const QString victim = dir_.filePath(QStringLiteral("victim"));
    test::writeBytes(victim + QStringLiteral("/day/a.jpg"), "someone else's file");
    for (const char* planted : {"/trip", "/trip/day"}) {
        SCOPED_TRACE(planted);
        const QString link = out() + QString::fromLatin1(planted);
        // The earlier case's link removed as a link, never followed.
        const QString trip = out() + QStringLiteral("/trip");
        if (!QFile::remove(trip))
            ASSERT_TRUE(QDir(trip).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(QString::fromLatin1(planted) == QLatin1String("/trip") ? victim : victim + QStringLiteral("/day"), link));
        for (const bool resume : {false, true}) {
            Job job = jobInto(out(), {source});
            job.mirrorFolders = true;
            job.searchRoots = {dir_.filePath(QStringLiteral("in"))};
            job.replaceExisting = true;
            job.resume = resume;
            // The file's line; a resumed run also says its record could not go there.
            const QStringList errors = runToEnd(job);
            ASSERT_EQ(errors.size(), resume ? 2 : 1) << errors.join(u'\n').toStdString();
            EXPECT_EQ(errors[0], errorLine(QString::fromLatin1(stages::kSave) +
                                               QStringLiteral(": It is a link, which an output tree never follows."),
                                           source));
            EXPECT_EQ(test::readAll(victim + QStringLiteral("/day/a.jpg")), QByteArray("someone else's file"));
            EXPECT_EQ(present(victim + QStringLiteral("/day")), QStringList{QStringLiteral("a.jpg")});
        }
    }
}

TEST_F(OutputTreeTest, ConcurrentWritersOfOneNameGiveOneWinnerAndNoTemporaries) {
    const FolderHandle folder = openOutputFolder(out(), QString(), false);
    constexpr int kWriters = 8;
    for (int round = 0; round < 20; ++round) {
        const QByteArray name = "shared-" + QByteArray::number(round) + ".jpg";
        std::atomic<int> written{0}, taken{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                const QByteArray content(1000 + w, char('a' + w));
                const ByteView bytes(reinterpret_cast<const std::uint8_t*>(content.constData()), std::size_t(content.size()));
                (publishOutput(folder.fd(), name, bytes, {}) == PublishResult::Written ? written : taken)++;
            });
        for (std::thread& writer : writers)
            writer.join();
        EXPECT_EQ(written.load(), 1);
        EXPECT_EQ(taken.load(), kWriters - 1);
        // The winner's file whole: one writer's bytes and only them.
        const QByteArray file = test::readAll(out() + u'/' + QString::fromLatin1(name));
        ASSERT_GE(file.size(), 1000);
        EXPECT_EQ(file, QByteArray(file.size(), file[0]));
    }
    EXPECT_EQ(present(out()).filter(QStringLiteral(".part")), QStringList());
}

TEST_F(OutputTreeTest, PublishKeepsModesAndDatesAndRefusesWhatIsNoFile) {
    const FolderHandle folder = openOutputFolder(out(), QString(), false);
    const QByteArray content("new");
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(content.constData()), 3);
    // A new file: 0666 less the umask, and the dates it is given.
    PublishOptions dated;
    dated.modified = timespec{1000000000, 5};
    ASSERT_EQ(publishOutput(folder.fd(), "dated.jpg", bytes, dated), PublishResult::Written);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out() + QStringLiteral("/dated.jpg")).constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
    // A replaced file keeps its permission bits.
    ASSERT_EQ(::chmod(QFile::encodeName(out() + QStringLiteral("/dated.jpg")).constData(), 0640), 0);
    PublishOptions replace;
    replace.replace = true;
    ASSERT_EQ(publishOutput(folder.fd(), "dated.jpg", bytes, replace), PublishResult::Written);
    ASSERT_EQ(::stat(QFile::encodeName(out() + QStringLiteral("/dated.jpg")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A link, a folder and a FIFO at the name are refused whether replacing or not.
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("elsewhere")), out() + QStringLiteral("/link.jpg")));
    ASSERT_TRUE(QDir().mkpath(out() + QStringLiteral("/folder.jpg")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(out() + QStringLiteral("/fifo.jpg")).constData(), 0600), 0);
    for (const char* name : {"link.jpg", "folder.jpg", "fifo.jpg"})
        for (const bool replacing : {false, true}) {
            PublishOptions options;
            options.replace = replacing;
            EXPECT_THROW(publishOutput(folder.fd(), name, bytes, options), Error) << name;
        }
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("elsewhere"))));
    EXPECT_EQ(present(out()).filter(QStringLiteral(".part")), QStringList());
}

} // namespace
} // namespace vistrel::batch

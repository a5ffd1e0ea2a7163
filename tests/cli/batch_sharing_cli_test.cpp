// vistrel-cli batch as job engines and scripts run it: many runs into one folder at once (some
// killed), failures remembered by --resume, SIGTERM, file lists, dry runs, dates and suffixes.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "picture_makers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "cli_runner.h"

extern char** environ;

namespace vistrel {
namespace {

using test::readAll;

class BatchSharingCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("program")));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("logs")));
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    void put(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void putJpeg(const QString& relative, int width = 40, int height = 30, std::uint32_t seed = 1) {
        const Bytes jpeg = encodeJpeg(test::makePhotoLikePicture(width, height, seed), {90, false});
        put(relative, QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    }
    test::EnvironmentEntries environment() const {
        test::EnvironmentEntries entries{{QStringLiteral("VISTREL_PROGRAM_DIR"), path("program")},
                                         {QStringLiteral("XDG_CONFIG_HOME"), path("config")},
                                         {QStringLiteral("XDG_STATE_HOME"), path("state")}};
        for (const char* name : {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN",
                                 "SLURM_ARRAY_TASK_COUNT", "PARALLEL_SEQ"})
            entries.emplace_back(QString::fromLatin1(name), QString());
        return entries;
    }
    test::CliOutcome batch(const QStringList& arguments, const QByteArray& stdinPath = {}) const {
        std::vector<QByteArray> bytes{"batch"};
        for (const QString& argument : arguments)
            bytes.push_back(QFile::encodeName(argument));
        return test::runProgram(VISTREL_CLI, bytes, environment(), stdinPath);
    }
    // Starts vistrel-cli batch in the background, its stdout to the given file.
    pid_t spawnBatch(const QStringList& arguments, const QString& stdoutPath) const {
        std::vector<QByteArray> bytes{VISTREL_CLI, "batch"};
        for (const QString& argument : arguments)
            bytes.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray out = QFile::encodeName(stdoutPath);
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, VISTREL_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static int waitFor(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    static std::map<QString, QStringList> byStatus(const QByteArray& jsonLines) {
        std::map<QString, QStringList> result;
        for (const QByteArray& line : jsonLines.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains("input"))
                result[object["status"].toString()] << QFileInfo(object["input"].toString()).fileName();
        }
        for (auto& [status, names] : result)
            names.sort(); // workers end in any order
        return result;
    }
    static QStringList temporaries(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, {QStringLiteral(".vistrel-*.part")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QTemporaryDir dir_;
};

// Like `xargs -P 8` over one-file runs: every output is written by exactly one run, whole, and
// runs killed among them lose nothing of the others'; what they left is cleared by the next run.
TEST_F(BatchSharingCliTest, ManyShortRunsIntoOneFolderLoseNothingAndWriteNothingTwice) {
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i)
        putJpeg(QStringLiteral("in/p%1.jpg").arg(i), 160, 120, std::uint32_t(i + 1));
    const QString out = path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // Each file is given to two runs that may not replace; every fifth gets a third run that is
    // killed a moment after it starts.
    struct Started {
        pid_t pid;
        QString log;
        bool killed;
    };
    std::vector<Started> running;
    std::vector<Started> finished;
    std::mt19937 random(7);
    int next = 0;
    const auto reap = [&](std::size_t limit) {
        while (running.size() > limit) {
            Started run = running.front();
            running.erase(running.begin());
            const int code = waitFor(run.pid);
            if (!run.killed)
                EXPECT_TRUE(code == 0 || code == 1) << code;
            finished.push_back(run);
        }
    };
    for (int i = 0; i < kFiles; ++i)
        for (int copy = 0; copy < (i % 5 == 0 ? 3 : 2); ++copy) {
            const bool killed = copy == 2;
            const QString log = path(QStringLiteral("logs/%1.json").arg(next++));
            const pid_t pid = spawnBatch({"--json", "-j", "1", "--out", out, path(QStringLiteral("in/p%1.jpg").arg(i))}, log);
            if (killed) {
                QThread::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
                kill(pid, SIGKILL);
            }
            running.push_back({pid, log, killed});
            reap(8);
        }
    reap(0);

    std::map<QString, int> written;
    int refused = 0, reported = 0;
    for (const Started& run : finished) {
        if (run.killed)
            continue;
        const QByteArray lines = readAll(run.log);
        for (const QByteArray& line : lines.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (!object.contains("input"))
                continue;
            ++reported;
            if (object["status"] == "converted")
                ++written[QFileInfo(object["input"].toString()).fileName()];
            else if (object["error"] == "OUTPUT EXISTS")
                ++refused;
            else
                ADD_FAILURE() << line.toStdString();
        }
    }
    // Every output whole and made once: by a surviving run, or by a killed one that got it done.
    int byKilledRuns = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        EXPECT_LE(written[name], 1) << name.toStdString();
        byKilledRuns += written[name] == 0;
        EXPECT_EQ(loadPicture(out + u'/' + name).width(), 160) << name.toStdString();
    }
    // Each of the two surviving runs of a file wrote it or was refused, and the file was written once.
    EXPECT_EQ(reported, 2 * kFiles);
    EXPECT_EQ(refused, 2 * kFiles - (kFiles - byKilledRuns));
    EXPECT_LE(byKilledRuns, kFiles / 5);

    // A later run into the folder clears what the killed runs left.
    ASSERT_EQ(batch({"--overwrite", "--out", out, path("in/p0.jpg")}).exitCode, 0);
    EXPECT_EQ(temporaries(out), QStringList());
}

TEST_F(BatchSharingCliTest, ResumeRemembersFailuresAndExitsZeroWhenNothingNewFailed) {
    putJpeg("in/good.jpg");
    put("in/broken.jpg", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    const QStringList job = {"--json", "--resume", "--dirs", "--out", path("out"), path("in")};
    test::CliOutcome first = batch(job);
    EXPECT_EQ(first.exitCode, 1) << first.errors.toStdString();
    EXPECT_EQ(byStatus(first.output)["failed"], QStringList{"broken.jpg"});

    // A retry of the same task: the failure is logged again but is not new.
    test::CliOutcome retry = batch(job);
    EXPECT_EQ(retry.exitCode, 0) << retry.errors.toStdString();
    EXPECT_EQ(byStatus(retry.output)["skipped"], (QStringList{"broken.jpg", "good.jpg"}));
    EXPECT_TRUE(retry.errors.contains("[ERROR][NOT GIF!]" + path("in/broken.jpg"))) << retry.errors.toStdString();

    // Asked to, it tries again and fails again.
    EXPECT_EQ(batch(QStringList{"--retry-failed"} + job).exitCode, 1);
    EXPECT_EQ(batch({"--retry-failed", "--out", path("out"), path("in/good.jpg")}).exitCode, 2); // needs --resume

    // A source that changed since its failure is converted again.
    putJpeg("in/broken.jpg", 20, 20);
    struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("in/broken.jpg")).constData(), later, 0), 0);
    test::CliOutcome mended = batch(job);
    EXPECT_EQ(mended.exitCode, 0) << mended.errors.toStdString();
    EXPECT_EQ(byStatus(mended.output)["converted"], QStringList{"broken.jpg"});
}

// SIGTERM (what Slurm and Kubernetes send first) and SIGINT: no new file, the manifest written,
// exit 128 + the signal, within two seconds; a resumed run then redoes only what was left.
TEST_F(BatchSharingCliTest, StopSignalsEndTheRunInTimeWithItsWorkKept) {
    for (int i = 0; i < 30; ++i)
        putJpeg(QStringLiteral("in/p%1.jpg").arg(i), 1600, 1200, std::uint32_t(i + 1));
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const QString out = path(QStringLiteral("out%1").arg(signal));
        const QStringList job = {"--json", "--resume", "--min-ssim", "0.995", "-j", "2", "--dirs", "--out", out, path("in")};
        const QString log = path(QStringLiteral("logs/signal%1.json").arg(signal));
        const pid_t pid = spawnBatch(job, log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && QDir(out).entryList({"*.jpg"}, QDir::Files).size() < 2)
            QThread::msleep(2);
        const auto sent = std::chrono::steady_clock::now();
        kill(pid, signal);
        const int code = waitFor(pid);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(code, 128 + signal);
        EXPECT_LT(took, std::chrono::milliseconds(2000)) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        const std::map<QString, QStringList> stopped = byStatus(readAll(log));
        const int done = int(stopped.count("converted") ? stopped.at("converted").size() : 0);
        ASSERT_GT(done, 0);
        EXPECT_LT(done, 30);
        EXPECT_EQ(temporaries(out), QStringList());

        test::CliOutcome resumed = batch(job);
        EXPECT_EQ(resumed.exitCode, 0) << resumed.errors.toStdString();
        std::map<QString, QStringList> statuses = byStatus(resumed.output);
        EXPECT_EQ(int(statuses["skipped"].size()), done);
        EXPECT_EQ(int(statuses["converted"].size()), 30 - done);
    }
}

TEST_F(BatchSharingCliTest, AutoShardRefusesWithoutAnEngineOrWithAnotherCount) {
    putJpeg("in/a.jpg");
    const test::CliOutcome none = batch({"--shard", "auto", "--out", path("out"), "--dirs", path("in")});
    EXPECT_EQ(none.exitCode, 2);
    for (const char* name : {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "PARALLEL_SEQ"})
        EXPECT_TRUE(none.errors.contains(QLatin1String(name))) << none.errors.toStdString();
    // A Slurm task resubmitted alone is an array of one: with --shards 3 that is refused.
    test::EnvironmentEntries slurm = environment();
    slurm.emplace_back("SLURM_ARRAY_TASK_ID", "2");
    slurm.emplace_back("SLURM_ARRAY_TASK_MIN", "2");
    slurm.emplace_back("SLURM_ARRAY_TASK_COUNT", "1");
    const test::CliOutcome alone = test::runCli(
        {"batch", "--shard", "auto", "--shards", "3", "--out", path("out"), "--dirs", path("in")}, slurm);
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.errors.contains("SLURM_ARRAY_TASK_COUNT=1")) << alone.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("out/a.jpg")));
}

TEST_F(BatchSharingCliTest, AFileListMirrorsBelowItsBaseWithDatesAndSuffix) {
    putJpeg("bucket/2024/trip/a.jpg");
    putJpeg("bucket/2024/b.jpg");
    putJpeg("bucket/top.jpg");
    struct timespec old[2] = {{1500000000, 0}, {1500000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("bucket/2024/trip/a.jpg")).constData(), old, 0), 0);
    // Relative names below the base and an absolute one, NUL-separated on standard input.
    put("list", QByteArray("2024/trip/a.jpg\0", 16) + QByteArray("2024/b.jpg\0", 11) +
                    QFile::encodeName(path("bucket/top.jpg")) + '\0');
    const QStringList job = {"--files-from", "-", "--null", "--base", path("bucket"), "--keep-dates",
                             "--suffix", "small", "--out", path("out")};

    // A dry run lists the outputs and writes nothing, not even the export folder.
    test::CliOutcome dry = batch(QStringList{"--dry-run"} + job, QFile::encodeName(path("list")));
    EXPECT_EQ(dry.exitCode, 0) << dry.errors.toStdString();
    EXPECT_EQ(dry.lines, (QStringList{path("bucket/2024/trip/a.jpg") + " -> " + path("out/2024/trip/a-small.jpg"),
                                      path("bucket/2024/b.jpg") + " -> " + path("out/2024/b-small.jpg"),
                                      path("bucket/top.jpg") + " -> " + path("out/top-small.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(path("out")));

    test::CliOutcome run = batch(job, QFile::encodeName(path("list")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("out/2024/trip/a-small.jpg")).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_TRUE(QFileInfo::exists(path("out/2024/b-small.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("out/top-small.jpg")));

    // Now the outputs exist: the JSON dry run says what a run would skip, one object per file.
    put("lines", "2024/b.jpg\n\n2024/new.jpg\r\n");
    putJpeg("bucket/2024/new.jpg");
    dry = batch({"--dry-run", "--json", "--files-from", path("lines"), "--base", path("bucket"), "--suffix", "small",
                 "--out", path("out")});
    ASSERT_EQ(dry.exitCode, 0) << dry.errors.toStdString();
    ASSERT_EQ(dry.lines.size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(dry.lines[0].toUtf8()).object()["action"], "skip-exists");
    EXPECT_EQ(QJsonDocument::fromJson(dry.lines[1].toUtf8()).object()["action"], "write");
    EXPECT_EQ(QJsonDocument::fromJson(dry.lines[2].toUtf8()).object()["files"], 2);
    EXPECT_FALSE(QFileInfo::exists(path("out/2024/new-small.jpg")));

    // Beside the originals: the suffix keeps the inputs whole.
    ASSERT_EQ(batch({"--suffix", "web", "--out", path("bucket"), path("bucket/top.jpg")}).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(path("bucket/top-web.jpg")));
    // Refused: a list that is not there, --base without a list, a suffix with a slash.
    EXPECT_EQ(batch({"--files-from", path("nowhere"), "--out", path("out")}).exitCode, 2);
    EXPECT_EQ(batch({"--base", path("bucket"), "--out", path("out"), path("bucket/top.jpg")}).exitCode, 2);
    EXPECT_EQ(batch({"--suffix", "a/b", "--out", path("out"), path("bucket/top.jpg")}).exitCode, 2);
    EXPECT_EQ(batch({"--out", path("out")}).exitCode, 2);
}

} // namespace
} // namespace vistrel

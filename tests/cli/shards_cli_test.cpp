// vistrel-cli batch across machines: shards chosen from the job engines' variables, and a shard
// killed mid-run and started again with --resume.
#include "core/jpeg_codec.h"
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
#include <set>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "cli_runner.h"

// Splits batch conversions over several runs of the program and checks that the parts add up to
// the whole. One test plays three shards in turn for each way of naming a shard and collects the
// converted inputs from the JSON lines. The other makes a reference output, kills the same job
// partway, resumes it and compares the two folders byte by byte. The kill test starts its child
// with posix_spawn, which is why the process environment is declared here.
extern char** environ;

namespace vistrel {
namespace {

using test::readAll;

class ShardsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("program")));
    }
    // `count` copies of one JPEG in a small tree below in/.
    QStringList makeFiles(int count, int width, int height) {
        // Encoded once and written `count` times, so the files differ in path only.
        const Bytes jpeg = encodeJpeg(test::makePhotoLikePicture(width, height, 3), {90, false});
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The number in the name keeps it unique over the whole tree: i = 4 gives
            // in/d1/p4.jpg, and 24 files put 8 in each of three folders.
            const QString path = dir_.filePath(QStringLiteral("in/d%1/p%2.jpg").arg(i % 3).arg(i));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
            paths << path;
        }
        return paths;
    }
    // Adds private program and settings folders to the caller's entries. Engine variables the
    // caller did not give get a null value, so that a test run which is itself an engine's job
    // does not lend its own shard number to the program. With JOB_COMPLETION_INDEX given, that
    // entry stays and the other five are added as null.
    test::EnvironmentEntries environment(test::EnvironmentEntries more = {}) const {
        more.emplace_back(QStringLiteral("VISTREL_PROGRAM_DIR"), dir_.filePath("program"));
        more.emplace_back(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath("config"));
        for (const char* name : {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN",
                                 "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_STEP", "PARALLEL_SEQ"})
            if (std::none_of(more.begin(), more.end(), [&](const auto& entry) { return entry.first == name; }))
                more.emplace_back(QString::fromLatin1(name), QString());
        return more;
    }
    // The inputs of the files a --json run reported, by status.
    static std::map<QString, QStringList> byStatus(const test::CliOutcome& outcome) {
        std::map<QString, QStringList> result;
        for (const QString& line : outcome.lines) {
            // A line that is not a JSON object parses to an empty one, has no input field and is
            // passed over.
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.contains("input"))
                result[object["status"].toString()] << object["input"].toString();
        }
        return result;
    }
    // Every regular file below the folder (hidden ones too), relative path -> bytes.
    static std::map<QString, QByteArray> tree(const QString& folder) {
        std::map<QString, QByteArray> files;
        // The hidden filter matters: the manifest's name starts with a dot, and so would be missed
        // without it.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Paths relative to the folder let the trees of two different output folders be
            // compared directly.
            files[QDir(folder).relativeFilePath(path)] = readAll(path);
        }
        return files;
    }

    QTemporaryDir dir_;
};

TEST_F(ShardsCliTest, ShardsOfEveryEngineTogetherConvertEachFileOnce) {
    const QStringList files = makeFiles(24, 24, 16);
    const QString in = dir_.filePath("in");
    struct Engine {
        const char* name;
        std::function<test::EnvironmentEntries(int k)> variables; // k from 0
        // An empty list marks the engine whose shard number is written on the command line.
        QStringList arguments;
    };
    // Each engine counts its own way: for k = 0 the Kubernetes index is 0, while the Slurm and
    // parallel numbers are 1. Slurm's variables also tell the number of tasks, so it alone among
    // the automatic ones needs no --shards.
    const Engine engines[] = {
        {"kubernetes", [](int k) { return test::EnvironmentEntries{{"JOB_COMPLETION_INDEX", QString::number(k)}}; },
         {"--shard", "auto", "--shards", "3"}},
        {"slurm",
         [](int k) {
             return test::EnvironmentEntries{{"SLURM_ARRAY_TASK_ID", QString::number(k + 1)},
                                             {"SLURM_ARRAY_TASK_MIN", "1"},
                                             {"SLURM_ARRAY_TASK_COUNT", "3"}};
         },
         {"--shard", "auto"}},
        {"parallel", [](int k) { return test::EnvironmentEntries{{"PARALLEL_SEQ", QString::number(k + 1)}}; },
         {"--shard", "auto", "--shards", "3"}},
        {"explicit", [](int) { return test::EnvironmentEntries{}; }, {}},
    };
    for (const Engine& engine : engines) {
        SCOPED_TRACE(engine.name);
        const QString out = dir_.filePath(QStringLiteral("out-") + engine.name);
        // A multiset keeps duplicates, so a file converted by two shards makes the comparison
        // below fail; a plain set would hide it.
        std::multiset<QString> converted;
        for (int k = 0; k < 3; ++k) {
            QStringList arguments = QStringList{"batch", "--json", "--dirs", "--out", out} + engine.arguments;
            if (engine.arguments.isEmpty())
                arguments << "--shard" << QStringLiteral("%1/3").arg(k + 1);
            arguments << in;
            const test::CliOutcome outcome = test::runCli(arguments, environment(engine.variables(k)));
            ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
            const QStringList done = byStatus(outcome)["converted"];
            // Each shard must get some work, or one shard that converted everything would pass the
            // check on the total.
            EXPECT_FALSE(done.isEmpty()) << "shard " << k;
            for (const QString& file : done)
                converted.insert(file);
        }
        EXPECT_EQ(converted, std::multiset<QString>(files.begin(), files.end()));
        // Hidden files count here too, so anything left beside the 24 outputs fails the test.
        EXPECT_EQ(tree(out).size(), std::size_t(files.size()));
    }
    // Usage errors: a count missing, a shard out of range.
    EXPECT_EQ(test::runCli({"batch", "--shard", "auto", "--out", dir_.filePath("x"), in},
                           environment({{"JOB_COMPLETION_INDEX", "1"}}))
                  .exitCode,
              2);
    // Shards count from 1, so 4/3 lies past the end.
    EXPECT_EQ(test::runCli({"batch", "--shard", "4/3", "--out", dir_.filePath("x"), in}, environment()).exitCode, 2);
}

TEST_F(ShardsCliTest, AShardKilledMidRunAndResumedGivesTheSameOutputs) {
    // Many large files, a similarity goal and a single job keep the run going long enough to be
    // interrupted.
    const QStringList files = makeFiles(48, 1000, 750);
    const QString in = dir_.filePath("in");
    const QString reference = dir_.filePath("reference");
    const QString out = dir_.filePath("out");
    const QStringList job = {"--dirs", "--min-ssim", "0.99", "-j", "1", "--shard", "2/2"};

    ASSERT_EQ(test::runCli(QStringList{"batch", "--out", reference} + job + QStringList{in}, environment()).exitCode, 0);
    const std::map<QString, QByteArray> expected = tree(reference);
    // Leaves room between the three files the kill waits for and the end of the run.
    ASSERT_GT(expected.size(), 8u);

    // The same job with --resume, killed once a few files (and their manifest) are written.
    std::vector<QByteArray> arguments = {"batch", "--resume", "--out", QFile::encodeName(out)};
    for (const QString& argument : job + QStringList{in})
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char*> argv{const_cast<char*>(VISTREL_CLI)};
    // argv points into the byte arrays, so `arguments` must be complete before this loop and stay
    // unchanged until the child is started.
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Started directly and not through runCli, because the process id is needed while the program
    // is still running.
    ASSERT_EQ(posix_spawn(&pid, VISTREL_CLI, nullptr, nullptr, argv.data(), environ), 0);
    // Bounds the wait, so a run that never writes a manifest fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool partway = false;
    while (std::chrono::steady_clock::now() < deadline) {
        int jpegs = 0;
        bool manifest = false;
        QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            // Names with a leading dot are not counted as finished outputs.
            jpegs += name.endsWith(".jpg") && !name.startsWith('.');
            // The name carries the shard, here 2/2 from the job's options.
            manifest = manifest || name == ".vistrel-manifest-2-of-2";
        }
        if (manifest && jpegs >= 3) {
            // Stays false if all outputs were already there at this look, since killing a finished
            // run would prove nothing about resuming.
            partway = jpegs < int(expected.size());
            break;
        }
        QThread::msleep(1);
    }
    // SIGKILL cannot be caught, so the program gets no chance to tidy up. It comes before the
    // check on `partway`, so the child is stopped even when that check fails.
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; only then is the output folder still and ready to be
    // read and resumed.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(partway) << "the run ended before it could be killed";

    // Nothing under a final name is partial: every output there is the reference's.
    for (const auto& [name, bytes] : tree(out))
        if (!QFileInfo(name).fileName().startsWith('.'))
            EXPECT_EQ(bytes, expected.at(name)) << name.toStdString();

    const test::CliOutcome resumed =
        test::runCli(QStringList{"batch", "--json", "--resume", "--out", out} + job + QStringList{in}, environment());
    ASSERT_EQ(resumed.exitCode, 0) << resumed.errors.toStdString();
    // Not const, because looking up a status that did not occur inserts an empty list.
    std::map<QString, QStringList> statuses = byStatus(resumed);
    EXPECT_FALSE(statuses["skipped"].isEmpty());
    EXPECT_FALSE(statuses["converted"].isEmpty());
    // Each file of the shard is either skipped or converted, so the two counts add up to the
    // reference's.
    EXPECT_EQ(statuses["skipped"].size() + statuses["converted"].size(), expected.size());
    std::map<QString, QByteArray> outputs;
    for (const auto& [name, bytes] : tree(out))
        if (!QFileInfo(name).fileName().startsWith('.'))
            outputs[name] = bytes;
    // Compares names and bytes together: a missing, extra or differing output fails. The manifest
    // was left out above because the reference run, made without --resume, is the measure.
    EXPECT_EQ(outputs, expected);

    // Once more: everything is done already.
    const test::CliOutcome again =
        test::runCli(QStringList{"batch", "--json", "--resume", "--out", out} + job + QStringList{in}, environment());
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_EQ(byStatus(again)["skipped"].size(), expected.size());
}

} // namespace
} // namespace vistrel

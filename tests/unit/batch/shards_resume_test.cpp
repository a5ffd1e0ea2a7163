// Splitting a batch into shards, the job engines' variables, and the manifests a resumed run
// trusts.
#include "batch/resume_manifest.h"
#include "batch/shards.h"
#include "batch_fixture.h"

#include "core/error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <sys/stat.h>
#include <utime.h>

namespace vistrel::batch {
namespace {

TEST(Shards, ParseKOfN) {
    EXPECT_EQ(parseShard("1/1"), (Shard{1, 1}));
    EXPECT_EQ(parseShard("3/4"), (Shard{3, 4}));
    for (const char* bad : {"0/4", "5/4", "1/0", "-1/3", "1/", "/2", "a/b", "1/2/3", "2", "1 /2", ""})
        EXPECT_FALSE(parseShard(bad).has_value()) << bad;
}

TEST(Shards, EveryFileFallsInExactlyOnePart) {
    const Shard parts[] = {{1, 3}, {2, 3}, {3, 3}};
    std::map<int, int> sizes;
    for (int i = 0; i < 600; ++i) {
        const QString path = QStringLiteral("/col/trip%1/IMG_%2.JPG").arg(i % 7).arg(i);
        int owners = 0;
        for (const Shard& part : parts) {
            if (inShard(path, QStringLiteral("/col"), part)) {
                ++owners;
                ++sizes[part.index];
            }
        }
        EXPECT_EQ(owners, 1) << path.toStdString();
    }
    for (const auto& [index, size] : sizes)
        EXPECT_GT(size, 150) << index; // roughly even
    // The part depends on the path below the root only: the same collection mounted elsewhere
    // splits the same way.
    for (int i = 0; i < 50; ++i) {
        const QString below = QStringLiteral("/a%1.jpg").arg(i);
        for (const Shard& part : parts)
            EXPECT_EQ(inShard(QStringLiteral("/mnt/x") + below, QStringLiteral("/mnt/x/"), part),
                      inShard(QStringLiteral("/srv/photos") + below, QStringLiteral("/srv/photos"), part));
    }
    EXPECT_EQ(stableHash("a"), 0xaf63dc4c8601ec8cULL); // FNV-1a, fixed across builds
}

TEST(Shards, TakenFromTheJobEnginesVariables) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        int shards;
        Shard expected;
    };
    const Case cases[] = {
        {"kubernetes first", {{"JOB_COMPLETION_INDEX", "0"}}, 4, {1, 4}},
        {"kubernetes last", {{"JOB_COMPLETION_INDEX", "3"}}, 4, {4, 4}},
        {"slurm from 1",
         {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "5"}}, 0, {3, 5}},
        {"slurm from 0",
         {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "2"}}, 0, {1, 2}},
        {"slurm with a step",
         {{"SLURM_ARRAY_TASK_ID", "20"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"},
          {"SLURM_ARRAY_TASK_STEP", "10"}},
         0, {3, 4}},
        {"parallel", {{"PARALLEL_SEQ", "2"}}, 3, {2, 3}},
        {"parallel wraps", {{"PARALLEL_SEQ", "7"}}, 3, {1, 3}},
    };
    for (const Case& c : cases) {
        const auto getenv = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(shardFromEnvironment(c.shards, getenv), c.expected) << c.name;
    }
    const std::map<std::string, std::string> failing[] = {
        {},                                                    // no engine
        {{"JOB_COMPLETION_INDEX", "1"}},                       // no count given
        {{"SLURM_ARRAY_TASK_ID", "1"}},                        // no minimum or count
        {{"SLURM_ARRAY_TASK_ID", "9"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
        {{"PARALLEL_SEQ", "x"}},
    };
    for (const auto& environment : failing) {
        const auto getenv = [&](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_THROW(shardFromEnvironment(0, getenv), Error);
    }
}

TEST(ResumeManifests, VouchOnlyForUnchangedOutputsOfUnchangedSources) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("in/a.png"));
    const QString output = dir.filePath(QStringLiteral("out/a.jpg"));
    test::writeBytes(source, "source");
    test::writeBytes(output, "12345");
    {
        ResumeManifests manifests(ResumeManifests::manifestNameFor(2, 3));
        EXPECT_FALSE(manifests.isDone(output, source));
        manifests.record(output, source, 5);
    } // written when it goes
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/.vistrel-manifest-2-of-3"))));

    ResumeManifests again(ResumeManifests::manifestNameFor(2, 3));
    std::int64_t bytes = 0;
    EXPECT_TRUE(again.isDone(output, source, &bytes));
    EXPECT_EQ(bytes, 5);
    // Another shard's manifest says nothing about it.
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(1, 3)).isDone(output, source));

    // A source changed since (another modification time) or an output cut short: not done.
    test::writeBytes(output, "123");
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(2, 3)).isDone(output, source));
    test::writeBytes(output, "12345");
    struct utimbuf times {1000000, 1000000};
    ASSERT_EQ(::utime(QFile::encodeName(source).constData(), &times), 0);
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(2, 3)).isDone(output, source));
}

} // namespace
} // namespace vistrel::batch

#include "core/processors.h"

namespace vistrel::batch {
namespace {

TEST(Processors, QuotaTextsGiveWholeProcessorsRoundedUp) {
    const std::pair<const char*, int> cases[] = {
        {"max 100000", 0}, {"200000 100000", 2}, {"250000 100000", 3}, {"50000 100000", 1},
        {"100000 100000\n", 1}, {"", 0}, {"garbage", 0}, {"-1 100000", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(processorsOfQuota(text), expected) << text;
    EXPECT_GE(usableProcessors(), 1);
}

} // namespace
} // namespace vistrel::batch

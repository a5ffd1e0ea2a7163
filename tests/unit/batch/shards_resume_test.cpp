// Splitting a batch into shards, the job engines' variables, and the manifests a resumed run
// trusts.
#include "batch/resume_manifest.h"
#include "batch/file_list.h"
#include "batch/file_names.h"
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
    // The index counts from 1 up to the number of parts, so 0/4 and 5/4 are both out of range. The
    // whole text has to match: a missing side, a third number or a blank gives no value rather
    // than a guess.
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
            // inShard sees only the path, the root and its own part, so separate runs can share a
            // collection without talking to each other. That works only if the parts neither
            // overlap nor leave a file out, hence exactly one owner per path.
            if (inShard(path, QStringLiteral("/col"), part)) {
                ++owners;
                ++sizes[part.index];
            }
        }
        EXPECT_EQ(owners, 1) << path.toStdString();
    }
    // 600 files over three parts average 200 each; the bound of 150 leaves room for the unevenness
    // of a hash.
    for (const auto& [index, size] : sizes)
        EXPECT_GT(size, 150) << index; // roughly even
    // The part depends on the path below the root only: the same collection mounted elsewhere
    // splits the same way.
    for (int i = 0; i < 50; ++i) {
        // One root is given with a closing slash and the other without, so the slash must not
        // count as part of the path below the root either.
        const QString below = QStringLiteral("/a%1.jpg").arg(i);
        for (const Shard& part : parts)
            EXPECT_EQ(inShard(QStringLiteral("/mnt/x") + below, QStringLiteral("/mnt/x/"), part),
                      inShard(QStringLiteral("/srv/photos") + below, QStringLiteral("/srv/photos"), part));
    }
    // A different hash in another build could hand the same file to two runs or to none.
    EXPECT_EQ(stableHash("a"), 0xaf63dc4c8601ec8cULL); // FNV-1a, fixed across builds
}

TEST(Shards, TakenFromTheJobEnginesVariables) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        int shards;
        Shard expected;
    };
    // Each engine counts in its own way and all end up as an index from 1. Kubernetes starts at 0,
    // so 3 becomes 4 of 4. Slurm gives (id - minimum) / step + 1, with a step of 1 when none is
    // set: (20 - 0) / 10 + 1 is 3 of 4. PARALLEL_SEQ starts at 1 and wraps: (7 - 1) % 3 + 1 is 1
    // of 3. A count of 0 passed in stands for none given, and Slurm then supplies its own.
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
        // Stands in for the C getenv, with null for an unset variable, so the cases leave the real
        // environment alone. The pointer it returns belongs to the map's string and holds as long
        // as the map is unchanged.
        const auto getenv = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(shardFromEnvironment(c.shards, getenv), c.expected) << c.name;
    }
    // The fourth set is complete but inconsistent: id 9 from minimum 0 would be part 10 of 4.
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
    // A count given that is not the Slurm array's (a task submitted again alone is an array of
    // one) is refused, naming the engine's count; the same count is taken.
    const std::map<std::string, std::string> alone = {
        {"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_MIN", "5"}, {"SLURM_ARRAY_TASK_COUNT", "1"}};
    const auto aloneEnv = [&](const char* name) -> const char* {
        const auto found = alone.find(name);
        return found == alone.end() ? nullptr : found->second.c_str();
    };
    // A try block instead of EXPECT_THROW, because the message has to be checked as well.
    // ADD_FAILURE records the missing exception without throwing, so the handler is not entered by
    // it.
    try {
        shardFromEnvironment(16, aloneEnv);
        ADD_FAILURE() << "a one-task array with --shards 16 was taken";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("SLURM_ARRAY_TASK_COUNT=1"), std::string::npos) << e.what();
    }
    // Id 5 with minimum 5 is the first task, so it gets part 1 of 1.
    EXPECT_EQ(shardFromEnvironment(1, aloneEnv), (Shard{1, 1}));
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
        // The output is already on disk with its full length, yet without a record it does not
        // count as done.
        EXPECT_FALSE(manifests.isDone(output, source));
        // 5 is the length of "12345" written above; later checks compare the output with this
        // recorded size.
        manifests.record(output, source, 5);
    } // written when it goes
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/.vistrel-manifest-2-of-3"))));

    // A new object has to read the record back from disk, so this also proves that the file
    // written at the end of the scope above is complete.
    ResumeManifests again(ResumeManifests::manifestNameFor(2, 3));
    std::int64_t bytes = 0;
    EXPECT_TRUE(again.isDone(output, source, &bytes));
    EXPECT_EQ(bytes, 5);
    // Another shard's manifest says nothing about it.
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(1, 3)).isDone(output, source));

    // A source changed since (another modification time) or an output cut short: not done.
    test::writeBytes(output, "123");
    // The output now has 3 bytes against the 5 recorded, as after a write that was cut off.
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(2, 3)).isDone(output, source));
    // Back to the recorded length, so that the size no longer explains the refusal below.
    test::writeBytes(output, "12345");
    // The two values are access and modification time in seconds since 1970. 1000000 lies in
    // January 1970, far from the time the source was just written, and the content stays the same,
    // so only the time differs.
    struct utimbuf times {1000000, 1000000};
    ASSERT_EQ(::utime(QFile::encodeName(source).constData(), &times), 0);
    EXPECT_FALSE(ResumeManifests(ResumeManifests::manifestNameFor(2, 3)).isDone(output, source));
}

TEST(ResumeManifests, RememberFailuresUntilTheSourceChanges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("in/b.png"));
    const QString output = dir.filePath(QStringLiteral("out/b.jpg"));
    test::writeBytes(source, "broken");
    // The output itself is never written in this test, so its folder has to be made here for the
    // manifest to go into.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    {
        ResumeManifests manifests({}, dir.filePath(QStringLiteral("out")));
        manifests.recordFailure(output, source, QStringLiteral("UNABLE TO READ: Input/output error"));
    }
    // Read back from disk by a second object, so the failure survives from one run to the next
    // with its stage text intact.
    ResumeManifests again({}, dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(again.failedBefore(output, source), QStringLiteral("UNABLE TO READ: Input/output error"));
    EXPECT_FALSE(again.isDone(output, source)); // a failure is not a finished output
    // Converted at last: the record of the failure goes.
    again.record(output, source, 5);
    EXPECT_FALSE(again.failedBefore(output, source));
    // Recorded once more, because the success above removed the failure and there would be nothing
    // left to expire when the source's time changes.
    again.recordFailure(output, source, QStringLiteral("NOT PNG!"));
    struct utimbuf times {1000000, 1000000};
    ASSERT_EQ(::utime(QFile::encodeName(source).constData(), &times), 0);
    EXPECT_FALSE(again.failedBefore(output, source)); // the source changed since
    // Old readers skip the line; ours reads it back as written.
    const QByteArray text = manifestText({{QStringLiteral("x y.jpg"), ManifestEntry{0, 42, QStringLiteral("NOT PNG!")}},
                                          {QStringLiteral("z.jpg"), ManifestEntry{7, 43, {}}}});
    EXPECT_TRUE(text.contains("failed 42 NOT%20PNG%21 x y.jpg\n")) << text.toStdString();
    EXPECT_EQ(parseManifest(text).value(QStringLiteral("x y.jpg")).failedStage, QStringLiteral("NOT PNG!"));
    EXPECT_EQ(parseManifest(text).value(QStringLiteral("z.jpg")), (ManifestEntry{7, 43, {}}));
}

TEST(FileList, LinesAndNulEntriesBecomeCleanAbsolutePaths) {
    // Line mode drops the CR of a CR LF ending and skips blank lines; NUL mode keeps line breaks
    // and a trailing CR as part of the name and skips empty entries. Dots are resolved against the
    // base, and ".." stops at the root. The explicit length of 20 (14 + 2 + 4 bytes) is needed
    // because QByteArray would otherwise end at the first NUL.
    const struct {
        QByteArray list;
        bool nul;
        QStringList expected;
    } cases[] = {
        {"a.jpg\n/abs/b.png\r\n\n./x/./y/../z.bmp", false, {"/base/a.jpg", "/abs/b.png", "/base/x/z.bmp"}},
        {"../up.jpg\n/../../root.jpg\n", false, {"/up.jpg", "/root.jpg"}},
        {QByteArray("with\nbreak.jpg\0\0rel\r", 20), true, {"/base/with\nbreak.jpg", "/base/rel\r"}},
        {"", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFileList(c.list, c.nul, QStringLiteral("/base")), c.expected) << c.list.toStdString();
    // Names that are not UTF-8 keep their bytes.
    EXPECT_EQ(bytesOfName(parseFileList("caf\xe9.jpg", false, QStringLiteral("/b")).value(0)), QByteArray("/b/caf\xe9.jpg"));
}

} // namespace
} // namespace vistrel::batch

#include "core/processors.h"

namespace vistrel::batch {
namespace {

TEST(Processors, QuotaTextsGiveWholeProcessorsRoundedUp) {
    // Each text is a quota and a period, and the result is their quotient rounded up: 250000 /
    // 100000 is 2.5, so 3, and half a processor still counts as 1. 0 means that no limit applies
    // or can be read, as for max, a negative quota or garbage.
    const std::pair<const char*, int> cases[] = {
        {"max 100000", 0}, {"200000 100000", 2}, {"250000 100000", 3}, {"50000 100000", 1},
        {"100000 100000\n", 1}, {"", 0}, {"garbage", 0}, {"-1 100000", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(processorsOfQuota(text), expected) << text;
    // The true number depends on the machine, so only the lower bound can be checked.
    EXPECT_GE(usableProcessors(), 1);
}

} // namespace
} // namespace vistrel::batch

// A run that starts clears the folders it writes to of the hidden temporaries an earlier run left
// when it was killed mid-write, and nothing else.
#include "batch/batch_run.h"
#include "batch/batch_worker.h"
#include "batch_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

// Plants temporaries with chosen names and ages, runs a one-image job over their folder and checks
// which of them are left. putAged() sets the modification time back by the given seconds; a
// negative age puts it in the future. runToEnd() waits in an event loop, so each test calls
// ensureCoreApplication() first. An ASSERT that fails in either helper ends only that helper, and
// the test goes on.
void putAged(const QString& path, qint64 ageSeconds) {
    test::writeBytes(path, "partial");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Runs the job with one worker until it has finished (at most a minute).
void runToEnd(const Job& job) {
    BatchRun run(1);
    QEventLoop loop;
    QObject::connect(&run, &BatchRun::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object: after an early finish the pending shot is dropped
    // with the loop instead of calling a dead one.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // A refused start returns here, before a wait that only the timeout would end.
    ASSERT_TRUE(run.start(job));
    loop.exec();
}

TEST(BatchLeftTemporaries, RunStartRemovesOnlyEarlierTemporariesOfOurs) {
    test::ensureCoreApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/sub")));
    // Starts with a slash so that the same name can be appended to both out and out/sub.
    const QString left = QStringLiteral("/.photo.jpg.0k3j5h2m9x1qz.tmp");
    putAged(out + left, 3600);
    // Five seconds old is enough here: without a manifest name, a change before the run's start
    // marks a leftover.
    putAged(out + QStringLiteral("/.other.jpg.00000000000ab.tmp"), 5);
    // A write of another program under way (changed after the run began) and names not ours.
    putAged(out + QStringLiteral("/.busy.jpg.0aaaaaaaaaaaa.tmp"), -60);
    // Each name misses the pattern in one way: no stamp, a stamp too short, no leading dot,
    // capitals in the stamp. All are an hour old, so age cannot be what spares them.
    const QStringList kept = {QStringLiteral(".notes.tmp"), QStringLiteral(".a.jpg.short.tmp"),
                              QStringLiteral("photo.jpg.0k3j5h2m9x1qz.tmp"), QStringLiteral(".x.0K3J5H2M9X1QZ.tmp")};
    for (const QString& name : kept)
        putAged(out + u'/' + name, 3600);
    putAged(out + QStringLiteral("/sub") + left, 3600); // a folder this run does not write to

    test::writeJpeg(dir.filePath(QStringLiteral("in/a.jpg")), 40, 30);
    Job job;
    job.files = {dir.filePath(QStringLiteral("in/a.jpg"))};
    job.exportFolder = out;
    job.quality = 70;
    runToEnd(job);

    // Without QDir::Hidden the dot files would not be listed and leftovers would go unnoticed.
    QStringList present = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected = kept + QStringList{QStringLiteral(".busy.jpg.0aaaaaaaaaaaa.tmp"), QStringLiteral("a.jpg")};
    expected.sort();
    present.sort();
    EXPECT_EQ(present, expected);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/sub") + left));
}

TEST(BatchLeftTemporaries, ShardedRunLeavesOtherPartsWritesUnderWay) {
    test::ensureCoreApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    putAged(out + QStringLiteral("/.old.jpg.0k3j5h2m9x1qz.tmp"), 3600);  // a killed run's
    putAged(out + QStringLiteral("/.busy.jpg.00000000000ab.tmp"), 5);    // another part's write
    test::writeJpeg(dir.filePath(QStringLiteral("in/a.jpg")), 40, 30);
    Job job;
    job.files = {dir.filePath(QStringLiteral("in/a.jpg"))};
    job.exportFolder = out;
    job.quality = 70;
    // The manifest name is what sets this job apart from the first test's, where a file five
    // seconds old is removed. Here it must stay, while the one an hour old still goes.
    job.manifestName = QStringLiteral(".vistrel-shard-1-of-2");
    runToEnd(job);
    const QStringList present = QDir(out).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(present.contains(QStringLiteral(".old.jpg.0k3j5h2m9x1qz.tmp")));
    EXPECT_TRUE(present.contains(QStringLiteral(".busy.jpg.00000000000ab.tmp")));
}

TEST(BatchLeftTemporaries, MirroredRunClearsEveryFolderItWritesTo) {
    test::ensureCoreApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("in/deep/a.jpg"));
    test::writeJpeg(source, 40, 30);
    const QString out = dir.filePath(QStringLiteral("out"));
    // Asks outputPathFor() for the folder, with true to match mirrorFolders below, so the leftover
    // lies exactly where the run will write.
    const QString mirrored = QFileInfo(outputPathFor(source, out, true)).path();
    ASSERT_TRUE(QDir().mkpath(mirrored));
    const QString left = mirrored + QStringLiteral("/.a.jpg.0k3j5h2m9x1qz.tmp");
    putAged(left, 3600);
    Job job;
    job.files = {source};
    job.exportFolder = out;
    job.mirrorFolders = true;
    job.quality = 70;
    runToEnd(job);
    // The exact list proves both halves: the leftover is gone and the image was written to this
    // folder.
    EXPECT_EQ(QDir(mirrored).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jpg")});
}

} // namespace
} // namespace vistrel::batch

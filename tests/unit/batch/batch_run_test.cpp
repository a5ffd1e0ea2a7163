// Whole runs of the engine over small fixture trees: outputs, error lines, progress, abort.
#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "batch_fixture.h"
#include "core/picture_file.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

// Builds fixture pictures in a temporary folder, hands a job to a BatchRun and drives it with a
// local event loop, while handlers on the run's signals write into the members. The tests then
// compare those members, the export folder and the run's own counters. The members add up over the
// runs of one test, so a test that runs twice has to allow for what the first run left. An aborted
// run can leave a worker going, which drain() waits out before the folder is listed.
class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        exportFolder_ = path(QStringLiteral("export"));
        ASSERT_TRUE(QDir().mkpath(exportFolder_));
    }
    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    Job jobFor(const QStringList& files) const {
        Job job;
        job.files = files;
        job.exportFolder = exportFolder_;
        job.quality = 76;
        return job;
    }

    // Runs until the run finishes or stops; records what it reported.
    void runToEnd(BatchRun& run, Job job) {
        // The loop is also the context object of the connections below. They end when it is
        // destroyed on return, so a second runToEnd() on the same run does not count each signal
        // twice.
        QEventLoop loop;
        QObject::connect(&run, &BatchRun::finished, &loop, [&] {
            ++finishedCount_;
            flagAtEnd_ = run.isRunning();
            loop.quit();
        });
        // This handler only records. The loop goes on until finished or stopped arrives, so
        // signals sent between the abort and the stop are still collected.
        QObject::connect(&run, &BatchRun::aborted, &loop, [&] {
            ++abortedCount_;
            flagAtAbort_ = run.isRunning();
        });
        QObject::connect(&run, &BatchRun::stopped, &loop, [&] { loop.quit(); });
        QObject::connect(&run, &BatchRun::runningChanged, &loop, [&](bool running) { runningChanges_.push_back(running); });
        QObject::connect(&run, &BatchRun::progressed, &loop,
                         [&](const Progress& p) { progress_ << progressText(p.index, p.count); });
        // Bound to the loop as well, so a timer left over from a run that ended in time cannot
        // fire during a later one.
        QTimer::singleShot(60000, &loop, [&] {
            ADD_FAILURE() << "the run did not end";
            loop.quit();
        });
        // The connections come first because start() may already send signals. A failed ASSERT
        // leaves this helper only, not the test that called it.
        ASSERT_TRUE(run.start(std::move(job)));
        EXPECT_TRUE(run.isRunning());
        loop.exec();
        EXPECT_FALSE(run.isRunning());
    }

    static void drain(BatchRun& run) {
        // With runToEnd() over, no loop handles this thread's events, so they are processed here
        // between looks at the worker count. Each round sleeps 10 ms, so 6000 rounds allow at
        // least a minute.
        for (int i = 0; i < 6000 && run.runningWorkers() > 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        EXPECT_EQ(run.runningWorkers(), 0);
    }

    QStringList exported(const QString& relative = {}) const {
        // An empty argument lists the export folder itself. Subfolders and hidden files are left
        // out, and the names come sorted, so the result does not depend on which worker wrote
        // first.
        return QDir(exportFolder_ + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative))
            .entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir_;
    QString exportFolder_;
    QStringList progress_;
    int finishedCount_ = 0;
    int abortedCount_ = 0;
    // Both flags start as the opposite of what the tests expect, so a handler that was not called
    // cannot pass for a correct value.
    bool flagAtEnd_ = true;
    bool flagAtAbort_ = false;
    std::vector<bool> runningChanges_; // what runningChanged told, in order
};

TEST_F(BatchRunTest, ConvertsATreeWithErrorLinesSortedAndMissingFilesReported) {
    test::writeJpeg(path(QStringLiteral("in/x.jpg")), 60, 40, 1);
    test::writePng(path(QStringLiteral("in/x.png")), 50, 30);
    test::writeBmp(path(QStringLiteral("in/sub/y.bmp")), 20, 20);
    test::writeGif(path(QStringLiteral("in/gif.jpg")));
    test::writeJpeg(path(QStringLiteral("in/z.jpg")), 30, 30, 3);
    const QStringList files = {path(QStringLiteral("in/x.jpg")),    path(QStringLiteral("in/gif.jpg")),
                               path(QStringLiteral("in/gone.png")), path(QStringLiteral("in/x.png")),
                               path(QStringLiteral("in/sub/y.bmp")), path(QStringLiteral("in/gif.jpg")),
                               path(QStringLiteral("in/z.jpg"))};
    // With two workers x.png may be converted while x.jpg is still in work, so who keeps the
    // shared output name has to follow the list's order and not the order of finishing.
    BatchRun run(2);
    runToEnd(run, jobFor(files));

    EXPECT_EQ(finishedCount_, 1);
    EXPECT_FALSE(flagAtEnd_);
    EXPECT_EQ(runningChanges_, (std::vector<bool>{true, false}));
    // x.jpg and x.png both map to x.jpg: the first keeps it, the second is refused; the file
    // after the missing one is still converted; gif.jpg, listed twice, fails once in the log.
    EXPECT_EQ(exported(), (QStringList{"x.jpg", "y.jpg", "z.jpg"}));
    EXPECT_EQ(loadPicture(exportFolder_ + QStringLiteral("/x.jpg")).width(), 60); // from x.jpg, not x.png
    EXPECT_EQ(run.errorLines(),
              (QStringList{errorLine(QLatin1String(stages::kFileNotFound), path(QStringLiteral("in/gone.png"))),
                           errorLine(QLatin1String(stages::kNotGif), path(QStringLiteral("in/gif.jpg"))),
                           errorLine(QLatin1String(stages::kOutputTaken), path(QStringLiteral("in/x.png")))}));
    EXPECT_EQ(progress_.size(), 8);
    // The number after the slash is the list's length less one: seven entries give 0/6 to 7/6,
    // which makes eight reports.
    EXPECT_EQ(progress_.last(), QStringLiteral("Progress: 7/6"));
    EXPECT_EQ(run.lastProgress().errors, 3);
    EXPECT_EQ(run.lastProgress().converted, 3);
    // Failures are counted per list entry: gone.png, x.png and gif.jpg twice make 4, and with 3
    // converted that is all 7 entries. The errors figure above counts the distinct log lines,
    // hence 3.
    EXPECT_EQ(run.lastProgress().failed, 4);
    EXPECT_GT(run.lastProgress().inputKb, -1);
}

TEST_F(BatchRunTest, MirroringRecreatesTheFoldersAndProgressCountsEveryStart) {
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        // The remainder spreads the files over three folders: 0 gets p0, p3, p6 and p9, 1 gets p1,
        // p4 and p7, and 2 gets p2, p5 and p8.
        files << path(QStringLiteral("tree/%1/p%2.jpg").arg(i % 3).arg(i));
        test::writeJpeg(files.last(), 40 + i, 30, std::uint32_t(i));
    }
    Job job = jobFor(files);
    job.mirrorFolders = true;
    job.resizeMode = ResizeMode::Fit;
    job.x = 16;
    job.y = 16;
    BatchRun run(3);
    runToEnd(run, job);

    QStringList expectedProgress;
    for (int i = 0; i <= 10; ++i)
        expectedProgress << QStringLiteral("Progress: %1/9").arg(i);
    // Compares the order too: three workers may finish in any order, yet the index has to rise by
    // one from 0 to 10.
    EXPECT_EQ(progress_, expectedProgress);
    // The job names no searched root, so the whole absolute folder is recreated below the export
    // folder, without its leading slash.
    QString mirrored = path(QStringLiteral("tree"));
    while (mirrored.startsWith(QLatin1Char('/')))
        mirrored.remove(0, 1);
    EXPECT_EQ(exported(mirrored + QStringLiteral("/0")), (QStringList{"p0.jpg", "p3.jpg", "p6.jpg", "p9.jpg"}));
    EXPECT_EQ(exported(mirrored + QStringLiteral("/2")), (QStringList{"p2.jpg", "p5.jpg", "p8.jpg"}));
    EXPECT_TRUE(run.errorLines().isEmpty());
}

TEST_F(BatchRunTest, AbortDuringTheLoopStopsStartingAndDoesNotCarryOver) {
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files << path(QStringLiteral("a/f%1.jpg").arg(i));
        // The file running at the abort is large, so that the cancel reaches it mid-work
        // rather than racing a conversion of a few milliseconds.
        test::writeJpeg(files.last(), i == 1 ? 3000 : 400, i == 1 ? 2000 : 300, std::uint32_t(i));
    }
    BatchRun run(1);
    // The context here is the run itself, so unlike the handlers of runToEnd() this one is still
    // connected in the second run. The test on abortedCount_ keeps it from aborting that run as
    // well.
    QObject::connect(&run, &BatchRun::progressed, &run, [&](const Progress& p) {
        if (p.index == 1 && abortedCount_ == 0)
            run.requestAbort();
    });
    runToEnd(run, jobFor(files));
    EXPECT_EQ(abortedCount_, 1);
    EXPECT_EQ(finishedCount_, 0);
    EXPECT_TRUE(flagAtAbort_); // cleared right after the message
    EXPECT_EQ(runningChanges_, (std::vector<bool>{true, false}));
    EXPECT_EQ(progress_, (QStringList{"Progress: 0/5", "Progress: 1/5"}));
    // The loop ended while a worker could still be busy. Listing the folder before it is done
    // could miss a file it was about to write.
    drain(run);
    // The cancel reaches the file that was running: only the one finished before is written.
    EXPECT_EQ(exported(), (QStringList{"f0.jpg"}));

    // The next run converts everything.
    abortedCount_ = 1; // keep the handler above quiet
    progress_.clear();
    runToEnd(run, jobFor(files));
    EXPECT_EQ(finishedCount_, 1);
    EXPECT_EQ(exported().size(), 6);
}

TEST_F(BatchRunTest, AbortDuringTheFinalWaitEndsItAndFinishesNormally) {
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        files << path(QStringLiteral("d/big%1.jpg").arg(i));
        test::writeJpeg(files.last(), 1600, 1200, std::uint32_t(i));
    }
    Job job = jobFor(files);
    // The effects add work to each file, so that the abort is likely to find the files still being
    // converted.
    job.effects = {QStringLiteral("Contrast|30"), QStringLiteral("Saturation|40")};
    BatchRun run(2);
    QObject::connect(&run, &BatchRun::progressed, &run, [&](const Progress& p) {
        // Two files and two workers leave nothing to start after index 1, so the request falls
        // into the wait for running files. It then ends as finished, not as aborted.
        if (p.index == 1)
            run.requestAbort();
    });
    runToEnd(run, job);
    EXPECT_EQ(abortedCount_, 0);
    EXPECT_EQ(finishedCount_, 1);
    EXPECT_EQ(progress_.last(), QStringLiteral("Progress: 2/1"));
    // The running files were stopped and waited for: each is written or has its abort line.
    EXPECT_EQ(run.runningWorkers(), 0);
    EXPECT_EQ(run.lastProgress().converted + run.lastProgress().failed, 2);
    // A log line ends with the file's path, so the line made for an empty path is the common
    // beginning of all lines of that stage.
    for (const QString& line : run.errorLines())
        EXPECT_TRUE(line.startsWith(errorLine(QLatin1String(stages::kCancelled), QString()))) << line.toStdString();
    // Holds whichever files the abort caught: a cancelled file must leave no output behind.
    EXPECT_EQ(exported().size(), run.lastProgress().converted);
}

TEST_F(BatchRunTest, StartIsRefusedWhileARunIsActive) {
    test::writeJpeg(path(QStringLiteral("s/a.jpg")), 30, 30);
    BatchRun run(1);
    ASSERT_TRUE(run.start(jobFor({path(QStringLiteral("s/a.jpg"))})));
    EXPECT_FALSE(run.start(jobFor({path(QStringLiteral("s/a.jpg"))})));
    QEventLoop loop;
    // Connecting after start() is enough only because finished is sent from the event loop and not
    // from within start().
    QObject::connect(&run, &BatchRun::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(run.isActive());
}

} // namespace
} // namespace vistrel::batch

#include "core/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vistrel;

namespace {

// Work that runs until its token is cancelled or it is let go, and counts how it ended.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> cancelled{0};
    std::atomic<int> finished{0};

    TaskRunner::Work work() {
        return [this](TaskRunner::TaskId, const CancelToken& token) {
            while (!open.load() && !token.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (token.cancelled())
                ++cancelled;
            else
                ++finished;
        };
    }
};

} // namespace

TEST(TaskRunner, HoldsASlotUntilTheTaskIsEndedAndCountsTheRound) {
    Gate gate;
    TaskRunner runner(2);
    EXPECT_EQ(TaskRunner(0).limit(), 1);
    const TaskRunner::TaskId first = runner.start(gate.work());
    EXPECT_TRUE(runner.hasRoom());
    const TaskRunner::TaskId second = runner.start(gate.work());
    EXPECT_NE(first, second);
    EXPECT_FALSE(runner.hasRoom());

    // A task that finished its work still holds its slot until its owner ends it.
    gate.open = true;
    while (gate.finished.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(runner.hasRoom());
    runner.end(first);
    runner.end(first); // ended already: ignored
    EXPECT_TRUE(runner.hasRoom());
    EXPECT_EQ(runner.counts().started, 2);
    EXPECT_EQ(runner.counts().ended, 1);
    EXPECT_EQ(runner.counts().running, 1);

    // A new round counts afresh; the task of the last round still runs, and the new limit
    // applies to the tasks started from now on.
    runner.resetCounts();
    runner.setLimit(1);
    EXPECT_FALSE(runner.hasRoom());
    EXPECT_EQ(runner.counts().started, 0);
    EXPECT_EQ(runner.counts().running, 1);
    runner.end(second);
    EXPECT_TRUE(runner.hasRoom());
    EXPECT_EQ(runner.counts().ended, 1);
}

TEST(TaskRunner, TheWorkGetsItsOwnIdAndASharedTokenStopsEveryTaskUnderIt) {
    Gate gate;
    std::atomic<TaskRunner::TaskId> seen{0};
    TaskRunner runner(3);
    const CancelToken run;
    const TaskRunner::TaskId id =
        runner.start(run, [&seen](TaskRunner::TaskId task, const CancelToken&) { seen = task; });
    runner.end(id); // waits for the work
    EXPECT_EQ(seen.load(), id);

    const TaskRunner::TaskId a = runner.start(run, gate.work());
    const TaskRunner::TaskId b = runner.start(run, gate.work());
    const TaskRunner::TaskId own = runner.start(gate.work());
    run.cancel();
    runner.end(a);
    runner.end(b);
    EXPECT_EQ(gate.cancelled.load(), 2);
    // The task under a token of its own goes on until it is let go.
    EXPECT_EQ(runner.counts().running, 1);
    gate.open = true;
    runner.end(own);
    EXPECT_EQ(gate.finished.load(), 1);
}

TEST(TaskRunner, DestroyingTheRunnerCancelsEveryTaskAndWaits) {
    Gate gate;
    {
        TaskRunner runner(4);
        for (int i = 0; i < 3; ++i)
            runner.start(gate.work());
        runner.cancelAll();
        runner.start(gate.work()); // started after cancelAll: the destructor cancels it
    }
    EXPECT_EQ(gate.cancelled.load(), 4);
    EXPECT_EQ(gate.finished.load(), 0);
}

#include "core/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace vistrel;

namespace {

// Work that runs until its token is cancelled and counts that it saw it.
auto untilCancelled(std::atomic<int>& stopped) {
    return [&stopped](const CancelToken& token) {
        while (!token.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++stopped;
        token.throwIfCancelled();
    };
}

} // namespace

TEST(CancelToken, CopiesShareOneFlagThatCodecsRead) {
    const CancelToken token;
    const CancelToken copy = token;
    EXPECT_NO_THROW(copy.throwIfCancelled());
    token.cancel();
    EXPECT_TRUE(copy.cancelled());
    EXPECT_THROW(copy.throwIfCancelled(), Cancelled);
    EXPECT_THROW(throwIfCancelled(copy.flag()), Cancelled);
    EXPECT_NO_THROW(throwIfCancelled(nullptr));
    EXPECT_FALSE(CancelToken().cancelled()); // a new token is a new flag
}

TEST(BackgroundTask, DestroyingARunningTaskCancelsItAndWaits) {
    std::atomic<int> stopped = 0;
    {
        BackgroundTask task;
        task.start(untilCancelled(stopped));
        EXPECT_TRUE(task.started());
    }
    EXPECT_EQ(stopped, 1);
}

TEST(BackgroundTask, ASharedTokenStopsEveryTaskAndATaskThatEndedLeavesItAlone) {
    const CancelToken shared;
    std::atomic<int> stopped = 0;
    BackgroundTask first, second;
    first.start(shared, untilCancelled(stopped));
    {
        // A finished task waited for and destroyed must not stop the others holding the token.
        BackgroundTask quick;
        quick.start(shared, [](const CancelToken&) {});
        quick.wait();
    }
    EXPECT_FALSE(shared.cancelled());
    second.start(shared, untilCancelled(stopped));
    shared.cancel();
    first.wait();
    second.wait();
    EXPECT_EQ(stopped, 2);
}

TEST(BackgroundTask, AFailureIsKeptForTheOwnerAndCancelledIsNone) {
    BackgroundTask task;
    task.start([](const CancelToken&) { throw std::runtime_error("disk full"); });
    EXPECT_THROW(task.waitAndRethrow(), std::runtime_error);
    EXPECT_NO_THROW(task.waitAndRethrow()); // reported once

    // A restarted task gets a fresh token, and stopping on it is no failure.
    task.cancel();
    std::atomic<int> stopped = 0;
    task.start(untilCancelled(stopped));
    EXPECT_FALSE(task.token().cancelled());
    task.cancel();
    EXPECT_NO_THROW(task.waitAndRethrow());
    EXPECT_EQ(stopped, 1);
}

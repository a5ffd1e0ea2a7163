/*
 * Checks parallelFor through what its callbacks observe: which items they receive, how many run at
 * once, and which exception reaches the caller. Callbacks record into atomics or under a mutex,
 * since several may run together. The totals are read only after parallelFor has returned or
 * thrown.
 */
#include "core/cancel_token.h"
#include "core/error.h"
#include "core/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

TEST(ParallelFor, EveryItemOnceWhateverTheChunksAndThreads) {
    struct Case {
        int count, threads, grain;
    };
    // The counts include none at all, one item for eight threads, and 7 items in chunks of at most
    // 2, which takes at least four chunks.
    for (const Case c : {Case{0, 4, 1}, Case{1, 8, 1}, Case{7, 3, 2}, Case{1000, 0, 7}, Case{1000, 1, 1000},
                         Case{999, 16, 10}}) {
        std::vector<std::atomic<int>> seen(std::size_t(c.count));
        parallelFor(c.count, c.threads, [&](int first, int last) {
            // A failed ASSERT only leaves this callback, so the items of an oversized chunk stay
            // uncounted and fail below too.
            ASSERT_LE(last - first, c.grain);
            for (int i = first; i < last; ++i)
                seen[std::size_t(i)].fetch_add(1);
        }, c.grain);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[std::size_t(i)].load(), 1) << c.count << " " << c.threads << " item " << i;
    }
}

TEST(ParallelFor, UsesSeveralThreadsAndNoMoreThanAsked) {
    std::mutex lock;
    std::set<std::thread::id> ids;
    std::atomic<int> inside{0}, most{0};
    parallelFor(64, 4, [&](int, int) {
        const int now = inside.fetch_add(1) + 1;
        int seen = most.load();
        // A failed exchange reloads seen: with now 3 and another thread having just stored 4, the
        // loop ends and 4 stays.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Keeps each chunk busy long enough for other threads to take some of the 64; it comes
        // before the lock so that the sleeps can overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        inside.fetch_sub(1);
        const std::lock_guard<std::mutex> hold(lock);
        ids.insert(std::this_thread::get_id());
    });
    EXPECT_LE(most.load(), 4);
    EXPECT_LE(ids.size(), 4u);
    EXPECT_GE(ids.size(), 2u);
}

TEST(ParallelFor, ASetCancelFlagStartsNoChunk) {
    CancelToken token;
    token.cancel();
    int ran = 0;
    EXPECT_THROW(parallelFor(100, 1, [&](int, int) { ++ran; }, 1, token.flag()), Cancelled);
    EXPECT_EQ(ran, 0);
}

TEST(ParallelFor, AFailureIsNotHiddenByTheCancelledOfOthers) {
    // One thread: chunk 0 fails for real, nothing else runs; with several the failure must
    // still win even when other chunks throw Cancelled afterwards.
    for (int threads : {1, 4}) {
        std::atomic<bool> failed{false};
        try {
            parallelFor(64, threads, [&](int first, int) {
                if (first == 0) {
                    failed.store(true);
                    throw Error("real failure");
                }
                // Holding back until chunk 0 has set the flag means Cancelled is never thrown
                // without a real failure under way, though it may still arrive first.
                while (!failed.load())
                    std::this_thread::yield();
                throw Cancelled();
            });
            FAIL();
        } catch (const Cancelled&) {
            ADD_FAILURE() << "Cancelled hid the failure on " << threads << " threads";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "real failure");
        }
    }
}

} // namespace
} // namespace vistrel

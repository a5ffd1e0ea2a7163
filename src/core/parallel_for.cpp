/*
 * Splits [0, count) into chunks that the calling thread and its helpers claim from one atomic
 * counter. parallelFor only drops the thread index and leaves the work to parallelForThreads,
 * which keeps one failure under a mutex and rethrows it after joining, since the helpers use its
 * local variables by reference.
 */
#include "core/parallel_for.h"

#include "core/cancel_token.h"
#include "core/processors.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vistrel {

int parallelThreads(int chunks, int threads) {
    if (threads <= 0)
        threads = usableProcessors();
    return std::max(1, std::min(threads, chunks));
}

void parallelFor(int count, int threads, const std::function<void(int first, int last)>& body, int grain,
                 const std::atomic<bool>* cancel) {
    parallelForThreads(
        count, threads, [&body](int first, int last, int) { body(first, last); }, grain, cancel);
}

void parallelForThreads(int count, int threads, const std::function<void(int first, int last, int thread)>& body,
                        int grain, const std::atomic<bool>* cancel) {
    if (count <= 0)
        return;
    grain = std::max(1, grain);
    // Rounds up, in 64 bits because the sum can exceed int: 10 items with a grain of 4 make 3
    // chunks, the last holding items 8 and 9.
    const int chunks = int((std::int64_t(count) + grain - 1) / grain);
    threads = parallelThreads(chunks, threads);

    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    std::exception_ptr failure;
    bool failureIsCancel = false;
    const auto work = [&](int thread) {
        try {
            for (int c = next.fetch_add(1); c < chunks && !stop.load(std::memory_order_relaxed);
                 c = next.fetch_add(1)) {
                throwIfCancelled(cancel);
                const int first = c * grain;
                body(first, std::min(count, first + grain), thread);
            }
        } catch (...) {
            bool cancelled = false;
            try {
                // Rethrown only to learn its type; once the inner handler ends, current_exception
                // below refers to the outer exception again.
                throw;
            } catch (const Cancelled&) {
                cancelled = true;
            } catch (...) {
            }
            const std::lock_guard<std::mutex> lock(failureLock);
            // A real failure wins over the Cancelled other threads may throw once they stop.
            if (!failure || (failureIsCancel && !cancelled)) {
                failure = std::current_exception();
                failureIsCancel = cancelled;
            }
            stop.store(true);
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(std::size_t(threads - 1));
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work, t);
    } catch (...) {
        // No more threads to be had: the ones started and this one share the chunks.
    }
    // The caller takes chunks as thread 0, so all the work gets done even when no helper could be
    // started.
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vistrel

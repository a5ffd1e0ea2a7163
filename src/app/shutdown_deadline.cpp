/*
 * Runs a watch thread that sleeps until either the destructor signals it or the time is up.
 */
#include "app/shutdown_deadline.h"

#include <cstdio>
#include <cstdlib>

namespace vistrel {

void ShutdownDeadline::arm(int exitCode, std::chrono::milliseconds within, std::function<void()> lastAct) {
    if (watch_.joinable())
        return;
    watch_ = std::thread([this, exitCode, within, lastAct = std::move(lastAct)] {
        std::unique_lock lock(mutex_);
        // The predicate also covers finished_ being set before the wait begins, and spurious
        // wakeups.
        if (done_.wait_for(lock, within, [this] { return finished_; }))
            return;
        if (lastAct)
            lastAct();
        // _Exit flushes no stdio buffers, so pending output is written here.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    });
}

ShutdownDeadline::~ShutdownDeadline() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (watch_.joinable())
        watch_.join();
}

} // namespace vistrel

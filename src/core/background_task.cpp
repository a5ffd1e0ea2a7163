/*
 * Runs one piece of work at a time on a thread and passes its exception to the owner through
 * failure_, which needs no lock because the owner touches it only after the join.
 */
#include "core/background_task.h"

#include <utility>

namespace vistrel {

BackgroundTask::~BackgroundTask() {
    // Work waited for is left alone: its token may be shared with work still running.
    if (started()) {
        cancel();
        wait();
    }
}

void BackgroundTask::start(std::function<void(const CancelToken&)> work) {
    start(CancelToken(), std::move(work));
}

void BackgroundTask::start(CancelToken token, std::function<void(const CancelToken&)> work) {
    // Assigning to a std::thread that is still joinable ends the program, so earlier work is
    // joined first; its failure, if not yet rethrown, is dropped below.
    wait();
    token_ = std::move(token);
    failure_ = nullptr;
    thread_ = std::thread([this, work = std::move(work), token = token_] {
        try {
            work(token);
        } catch (const Cancelled&) {
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
}

void BackgroundTask::wait() {
    if (thread_.joinable())
        thread_.join();
}

void BackgroundTask::waitAndRethrow() {
    wait();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace vistrel

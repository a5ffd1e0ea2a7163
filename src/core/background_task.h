#pragma once
// The one way the program runs work off the interface thread: a BackgroundTask runs one piece
// of work on a thread of its own and hands it a fresh CancelToken. The work delivers its result
// itself, usually through a queued call to an object on the interface thread. The task's owner
// can cancel it, wait for it, and is sure it has ended once the task is destroyed.
#include "core/cancel_token.h"

#include <exception>
#include <functional>
#include <thread>

namespace vistrel {

class BackgroundTask {
public:
    BackgroundTask() = default;
    // Cancels work not yet waited for and waits for it to end.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts work(token) on a thread of its own with a token nobody has cancelled. A task that
    // was started before is waited for first. An exception the work throws is kept for
    // rethrowFailure(); Cancelled is not a failure.
    void start(std::function<void(const CancelToken&)> work);
    // The same with a token shared with other work (one cancel stops them all).
    void start(CancelToken token, std::function<void(const CancelToken&)> work);
    // Asks the work to stop (it looks at its token); does not wait.
    void cancel() const { token_.cancel(); }
    // Waits for the work to end; does nothing when no work was started or it was waited for.
    void wait();
    // Waits, then rethrows what the work threw.
    void waitAndRethrow();
    // Started and not yet waited for (the work may have ended meanwhile).
    bool started() const { return thread_.joinable(); }
    const CancelToken& token() const { return token_; }

private:
    CancelToken token_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace vistrel

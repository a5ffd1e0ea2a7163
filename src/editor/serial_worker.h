#pragma once
// One background thread that runs tasks one after another, in the order they were posted.
// The editor model runs every long piece of work (load, effects, the compression probe) here,
// so the interface thread never waits for pixels. The thread is a BackgroundTask; each task's
// cancel token travels with the task itself (see EditorModel).
#include "core/background_task.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vistrel {

class SerialWorker {
public:
    SerialWorker();
    // Waits for the task that is running; tasks not yet started are dropped.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> task);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    BackgroundTask thread_; // last: it starts after the queue exists and ends before it goes
};

} // namespace vistrel

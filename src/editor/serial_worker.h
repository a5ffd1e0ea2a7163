#pragma once
// One background thread that runs tasks one after another, in the order they were posted.
// The editor model runs every long piece of work (load, effects, the compression probe) here,
// so the interface thread never waits for pixels.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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
    std::thread thread_;
};

} // namespace vistrel

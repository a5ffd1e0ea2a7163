/*
 * Tasks queue up under a mutex and run one at a time on a single thread, which sleeps while the
 * queue is empty and ends once the destructor sets stopping_.
 */
#include "editor/serial_worker.h"

namespace vistrel {

SerialWorker::SerialWorker() {
    thread_.start([this](const CancelToken&) { run(); });
}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
    thread_.wait();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs outside the lock, so post need not wait for a long task.
        task();
    }
}

} // namespace vistrel

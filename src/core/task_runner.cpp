/*
 * Holds each running task in a map under an id that start counts up; end waits for the task, then
 * erases its entry, so the map's size is the number of slots taken.
 */
#include "core/task_runner.h"

#include <algorithm>
#include <utility>

namespace vistrel {

TaskRunner::TaskRunner(int limit) : limit_(std::max(1, limit)) {}

void TaskRunner::setLimit(int limit) {
    limit_ = std::max(1, limit);
}

TaskRunner::~TaskRunner() {
    // All are asked to stop before the first is waited for.
    cancelAll();
    tasks_.clear();
}

TaskRunner::TaskId TaskRunner::start(const CancelToken& token, Work work) {
    const TaskId id = ++last_;
    // The id is captured by value: last_ may move on before the work reads it.
    tasks_[id].start(token, [id, work = std::move(work)](const CancelToken& own) { work(id, own); });
    ++started_;
    return id;
}

TaskRunner::TaskId TaskRunner::start(Work work) {
    return start(CancelToken(), std::move(work));
}

void TaskRunner::end(TaskId task) {
    const auto found = tasks_.find(task);
    if (found == tasks_.end())
        return;
    found->second.wait();
    tasks_.erase(found);
    ++ended_;
}

void TaskRunner::cancelAll() {
    for (auto& [id, task] : tasks_)
        task.cancel();
}

} // namespace vistrel

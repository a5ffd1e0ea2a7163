#pragma once
// A bounded number of tasks at once: the owner starts a task when there is room, each on a
// BackgroundTask of its own under a cancel token, and ends it once the task has handed its
// result over (the task's last act, usually a queued call to the owner). A slot stays taken
// until then, so work that was cancelled still counts until it has stopped, and a new round of
// work waits for it. Every call is made on the owner's thread; only the work runs elsewhere.
#include "core/background_task.h"

#include <cstdint>
#include <functional>
#include <map>

namespace vistrel {

// The one progress shape of a runner's work: how many tasks were started, how many have ended
// and how many are running now (started and not yet ended, of any round).
struct TaskCounts {
    int started = 0;
    int ended = 0;
    int running = 0;
};

class TaskRunner {
public:
    using TaskId = std::uint64_t;
    // The work gets its task's id (to name itself in its hand-over) and its token.
    using Work = std::function<void(TaskId task, const CancelToken& token)>;

    // At most `limit` tasks at once (at least one).
    explicit TaskRunner(int limit);
    // Cancels every running task, then waits for all of them.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    int limit() const { return limit_; }
    // A new bound for the tasks started from now on (at least one); running ones go on.
    void setLimit(int limit);
    bool hasRoom() const { return int(tasks_.size()) < limit_; }
    // Counts since the last resetCounts (running counts every task not yet ended).
    TaskCounts counts() const { return {started_, ended_, int(tasks_.size())}; }
    // Starts counting a new round of work; tasks still running stay counted as running.
    void resetCounts() { started_ = ended_ = 0; }

    // Starts work under `token` (shared with other tasks: one cancel stops them all), or under
    // a token of its own. Starts even without room: the caller asks hasRoom() first.
    TaskId start(const CancelToken& token, Work work);
    TaskId start(Work work);
    // The task handed its result over: waits for its thread to end and frees its slot. Ids
    // that are not running (ended already) are ignored.
    void end(TaskId task);
    // Asks every running task to stop; does not wait.
    void cancelAll();

private:
    int limit_;
    std::map<TaskId, BackgroundTask> tasks_;
    TaskId last_ = 0;
    int started_ = 0;
    int ended_ = 0;
};

} // namespace vistrel

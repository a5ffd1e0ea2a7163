#pragma once
// The closed program's last moments are bounded. Closing cancels every task, and the windows'
// teardown waits for them to stop; a task inside a library call that cannot be stopped midway
// (an AV1 encode runs to its end) would keep the closed program alive for seconds. Once armed,
// the deadline ends the process with the program's exit code when the teardown has not finished
// in time. Nothing is lost by it: settings are written at every change, files are written whole
// and renamed into place, and what a stopped write leaves is removed at the next start.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vistrel {

class ShutdownDeadline {
public:
    ShutdownDeadline() = default;
    // Disarms the deadline: the teardown finished in time.
    ~ShutdownDeadline();
    ShutdownDeadline(const ShutdownDeadline&) = delete;
    ShutdownDeadline& operator=(const ShutdownDeadline&) = delete;

    // From now on, the process ends with exitCode after `within` unless this object is
    // destroyed first; `lastAct` runs right before (on the deadline's own thread). Arming
    // twice keeps the first deadline.
    void arm(int exitCode, std::chrono::milliseconds within, std::function<void()> lastAct = {});

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watch_;
};

// How long the teardown of the closed program may take.
inline constexpr std::chrono::milliseconds kShutdownWithin{200};

} // namespace vistrel

#pragma once
// Whether a batch run is in progress. The batch run sets it for its whole length; other parts
// of the program (the compression graph) read it to refuse work meanwhile.
#include <atomic>

namespace vistrel::batch {

inline std::atomic<bool>& runningFlag() {
    static std::atomic<bool> running{false};
    return running;
}

inline bool isRunning() { return runningFlag().load(); }

} // namespace vistrel::batch

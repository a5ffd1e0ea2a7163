#pragma once
// Measurements the benchmarks share: resident memory and its peak from /proc (Linux), and the
// processor time of the whole process.
#include "core/memory_trim.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vistrel::test {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when missing.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::string(field).size();
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    return -1;
}

// Hands unused pages back, resets the peak to the current resident size and returns it (kB).
inline long resetPeak() {
    trimMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

// Processor time of every thread of the process so far, user and system, in seconds. On a busy
// machine wall times mostly measure the other programs; processor time shows the work itself.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace vistrel::test

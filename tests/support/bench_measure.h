#pragma once
// Measurements the benchmarks and the cost tests share: resident memory and its peak from /proc
// (Linux), and the processor time and peak size of this process or of its finished children.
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

// Processor time, user and system, in seconds: of every thread of this process so far
// (RUSAGE_SELF), or of the children it has waited for (RUSAGE_CHILDREN). On a busy machine wall
// times mostly measure the other programs; processor time shows the work itself.
inline double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double processCpuSeconds() { return cpuSeconds(RUSAGE_SELF); }

// The largest resident size in megabytes: this process's so far, or the largest any child it
// has waited for reached (the system keeps only that figure).
inline long peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024;
}

// A memory bound of the program as a test checks it: the bound itself, or in a build with
// AddressSanitizer (whose shadow memory, red zones and 256 MB quarantine come on top of every
// allocation) the bound doubled plus the quarantine, so the check still catches a load that
// allocates without bound but not the sanitizer's own overhead.
inline long memoryBoundMegabytes(long bound) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 2 * bound + 256;
#endif
#endif
    return bound;
}

} // namespace vistrel::test

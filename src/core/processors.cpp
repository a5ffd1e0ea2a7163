#include "core/processors.h"

#include <algorithm>
#include <thread>

#include <cstdio>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vistrel {

int processorsOfQuota(const char* cpuMax) {
    long long quota = 0;
    long long period = 0;
    if (std::sscanf(cpuMax, "%lld %lld", &quota, &period) != 2 || quota <= 0 || period <= 0)
        return 0; // "max ..." does not scan as a number
    return int((quota + period - 1) / period);
}

namespace {

// The first few KB of a small system file; empty when it cannot be read.
std::string readSmallFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "re")) {
        char buffer[4096];
        const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        text.assign(buffer, got);
    }
    return text;
}

// The smallest CPU quota of the process's cgroup (v2) and the cgroups above it; 0 without one.
int quotaProcessors() {
    std::string group;
    const std::string cgroups = readSmallFile("/proc/self/cgroup");
    for (std::size_t at = 0; at < cgroups.size();) {
        std::size_t end = cgroups.find('\n', at);
        if (end == std::string::npos)
            end = cgroups.size();
        if (cgroups.compare(at, 3, "0::") == 0)
            group = cgroups.substr(at + 3, end - at - 3);
        at = end + 1;
    }
    if (group.empty() || group[0] != '/')
        return 0;
    int limit = 0;
    // From the process's own group up to the root, each level once.
    for (;;) {
        const std::string dir = group == "/" ? std::string() : group;
        const int here = processorsOfQuota(readSmallFile("/sys/fs/cgroup" + dir + "/cpu.max").c_str());
        if (here > 0)
            limit = limit == 0 ? here : std::min(limit, here);
        if (group == "/")
            break;
        const std::size_t slash = group.find_last_of('/');
        group = slash == 0 ? "/" : group.substr(0, slash);
    }
    return limit;
}

} // namespace

int usableProcessors() {
    int count = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        count = CPU_COUNT(&set);
#endif
    if (count <= 0)
        count = int(std::thread::hardware_concurrency());
#if defined(__linux__)
    const int quota = quotaProcessors();
    if (quota > 0)
        count = std::min(count, quota);
#endif
    return std::max(1, count);
}

int idleProcessors() {
    const int usable = usableProcessors();
#if defined(__linux__)
    // "0.52 0.58 0.59 3/1024 12345": the fourth field is the threads ready to run now, this
    // one among them.
    if (std::FILE* file = std::fopen("/proc/loadavg", "re")) {
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        double loads[3];
        int running = 0, total = 0;
        if (read && std::sscanf(line, "%lf %lf %lf %d/%d", &loads[0], &loads[1], &loads[2], &running, &total) == 5 &&
            running >= 1)
            return std::clamp(usable - running, 0, usable - 1);
    }
#endif
    return usable - 1;
}

} // namespace vistrel

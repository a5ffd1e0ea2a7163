#include "core/processors.h"

#include <algorithm>
#include <thread>

#include <cstdio>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vistrel {

int usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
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

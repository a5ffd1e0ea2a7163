#pragma once
// Keeps the calling thread, and the threads it starts while this lives, on one processor (or on
// the first few it may use), so that code asking how many processors it may use sees that many.
#include <sched.h>

namespace vistrel::test {

class OneProcessor {
public:
    OneProcessor() {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t saved_;
};

// The first `count` processors of the calling thread's set; all of them for 0 or more than it has.
class FirstProcessors {
public:
    explicit FirstProcessors(int count) {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t some;
        CPU_ZERO(&some);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && (count <= 0 || taken < count); ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        sched_setaffinity(0, sizeof some, &some);
    }
    ~FirstProcessors() { sched_setaffinity(0, sizeof saved_, &saved_); }
    FirstProcessors(const FirstProcessors&) = delete;
    FirstProcessors& operator=(const FirstProcessors&) = delete;

private:
    cpu_set_t saved_;
};

} // namespace vistrel::test

/*
 * Takes the processor count from the affinity mask, or from the hardware when the mask gives none,
 * and caps it by the smallest cgroup quota between the process's own group and the root. The walk
 * reads one cpu.max text per level and hands it to processorsOfQuota. A result of 0 means no limit
 * there, so an absent file and a "max" text both leave the count as it is.
 */
#include "batch/processors.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <sched.h>

namespace vistrel::batch {

int processorsOfQuota(const char* cpuMax) {
    long long quota = 0;
    long long period = 0;
    if (std::sscanf(cpuMax, "%lld %lld", &quota, &period) != 2 || quota <= 0 || period <= 0)
        return 0; // "max ..." does not scan as a number
    // Rounds up: "250000 100000" gives (250000 + 99999) / 100000 = 3.
    return int((quota + period - 1) / period);
}

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

// The smallest quota of the process's cgroup (v2) and the cgroups above it; 0 without one.
int quotaProcessors() {
    QByteArray group;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n'))
        if (line.startsWith("0::"))
            group = line.mid(3);
    int limit = 0;
    for (;;) {
        const QByteArray text =
            readSmallFile(QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(group) + QStringLiteral("/cpu.max"));
        const int here = processorsOfQuota(text.constData());
        if (here > 0)
            limit = limit == 0 ? here : std::min(limit, here);
        // A group "/a/b" is read as "/a/b", then "/a", and then the root ends the walk.
        const qsizetype slash = group.lastIndexOf('/');
        if (group.isEmpty() || slash < 0)
            break;
        group.truncate(slash);
        if (group.isEmpty() && slash == 0) {
            group.clear();
            // the root itself comes next, once
            const int root = processorsOfQuota(readSmallFile(QStringLiteral("/sys/fs/cgroup/cpu.max")).constData());
            if (root > 0)
                limit = limit == 0 ? root : std::min(limit, root);
            break;
        }
    }
    return limit;
}

} // namespace

int usableProcessors() {
    int count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        count = CPU_COUNT(&set);
    // hardware_concurrency may itself return 0, hence the floor of 1 at the end.
    if (count <= 0)
        count = int(std::thread::hardware_concurrency());
    const int quota = quotaProcessors();
    if (quota > 0)
        count = std::min(count, quota);
    return std::max(1, count);
}

} // namespace vistrel::batch

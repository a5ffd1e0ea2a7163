#pragma once
// How many processors this process may actually use: the ones its affinity mask allows, fewer
// when a cgroup CPU quota (a container's or a job engine's limit) grants less time than that.
namespace vistrel::batch {

// At least 1.
int usableProcessors();

// The whole processors a cgroup "cpu.max" text ("max 100000", "250000 100000") grants, rounded
// up; 0 when it sets no limit or cannot be read.
int processorsOfQuota(const char* cpuMax);

} // namespace vistrel::batch

#pragma once
// How many processors this process may run on, and how many of them are idle.

namespace vistrel {

// The processors this process may use: those of its affinity mask (taskset, cgroup cpusets),
// fewer when a cgroup CPU quota (a container's or a job engine's limit) grants less time than
// that; at least 1. The one count every worker pool, probe, graph and batch is sized by: the
// processor count alone would overstate them, and the extra threads would only take turns.
int usableProcessors();

// The whole processors a cgroup "cpu.max" text ("max 100000", "250000 100000") grants, rounded
// up; 0 when it sets no limit or cannot be read.
int processorsOfQuota(const char* cpuMax);

// Of those, how many no other thread wants at this moment, besides the one the caller runs
// on: the usable processors less the threads the system has ready to run (Linux's
// /proc/loadavg), 0 on a machine that is busy. A snapshot, for deciding how many helpers to
// start for work that should only take processors nothing else wants; where the system does
// not tell, every usable processor but the caller's.
int idleProcessors();

} // namespace vistrel

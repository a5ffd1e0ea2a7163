#pragma once
// How many processors this process may run on, and how many of them are idle.

namespace vistrel {

// The processors of the process's affinity mask (taskset, cgroup cpusets), at least 1. The
// processor count alone would overstate them when the process is limited to a few, and the
// extra threads would only take turns on the same processors.
int usableProcessors();

// Of those, how many no other thread wants at this moment, besides the one the caller runs
// on: the usable processors less the threads the system has ready to run (Linux's
// /proc/loadavg), 0 on a machine that is busy. A snapshot, for deciding how many helpers to
// start for work that should only take processors nothing else wants; where the system does
// not tell, every usable processor but the caller's.
int idleProcessors();

} // namespace vistrel

#pragma once
// How many processors this process may run on.

namespace vistrel {

// The processors of the process's affinity mask (taskset, cgroup cpusets), at least 1. The
// processor count alone would overstate them when the process is limited to a few, and the
// extra threads would only take turns on the same processors.
int usableProcessors();

} // namespace vistrel

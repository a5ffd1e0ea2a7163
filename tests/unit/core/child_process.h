#pragma once
// Running a piece of a test in a forked copy of the test process: for what must not touch the
// test process itself (dropping privileges, a private mount, a capped address space) or may
// hang (reading a FIFO).
#include <cstdint>
#include <functional>
#include <string>

namespace vistrel::test {

// The exit code a child returns when what it needs (a privilege, a mount) cannot be had; its
// report then says why, and the test skips.
inline constexpr int kChildSkipped = 77;

struct ChildOutcome {
    int exitCode = -1; // -1 when the child did not exit normally
    int signal = 0;    // the signal that ended it, if any
    std::string report;
};

// Forks, runs body in the child and waits for it. The child ends with body's return value as
// its exit code, without returning into the test framework; what body puts into its report
// comes back in ChildOutcome::report. A child still running after 60 seconds is ended by an
// alarm signal.
ChildOutcome runInChild(const std::function<int(std::string& report)>& body);

// In a child: caps the address space at its current size plus headroom bytes, so any larger
// allocation fails. False when the limit cannot be set.
bool capAddressSpace(std::int64_t headroom);

// In a child: caps the processor time at `seconds`, after which the system ends the child with
// SIGXCPU. False when the limit cannot be set.
bool capCpuSeconds(int seconds);

// In a child: when running as root, becomes the user "nobody" (group too), so permission bits
// apply. True when not root or when the switch worked.
bool dropRootToNobody();

// The user and group id of "nobody", or -1 when there is no such user.
long nobodyUid();
long nobodyGid();

} // namespace vistrel::test

#pragma once

namespace vistrel {

// Hands memory pages the process no longer uses back to the system (malloc_trim with glibc;
// nothing elsewhere). Failures are ignored.
void trimMemory();

} // namespace vistrel

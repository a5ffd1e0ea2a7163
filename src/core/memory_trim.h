#pragma once

#include <cstddef>

namespace vistrel {

// Hands memory pages the process no longer uses back to the system (malloc_trim with glibc;
// nothing elsewhere). Failures are ignored.
void trimMemory();

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages
// (Linux transparent huge pages, where they are enabled for programs that ask). A large picture
// or buffer then costs one page fault per 2 MB instead of one per 4 KB when first written,
// which on fresh 72 MB pictures is a good part of the work on them. Smaller ranges and other
// systems: nothing. Failures are ignored.
void adviseHugePages(void* data, std::size_t bytes);

} // namespace vistrel

/*
 * Two optional memory hints, one to the C library's allocator and one to the Linux kernel, which
 * compile to empty functions where the platform lacks them.
 */
#include "memory_trim.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vistrel {

void trimMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // Worth it only for ranges that hold a few huge pages.
    if (!data || bytes < 4 * kHugePage)
        return;
    // The start rounds up and the end down, so no page outside the range is advised: 10 MB at
    // address 3 MB gives 4 MB to 12 MB.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vistrel

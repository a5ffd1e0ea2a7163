/*
 * Returns free heap memory through glibc, compiling to an empty function elsewhere.
 */
#include "memory_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vistrel {

void trimMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vistrel

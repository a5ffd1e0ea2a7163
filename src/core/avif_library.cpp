/*
 * Opens libavif at run time and resolves its functions into one table of pointers shared by the
 * callers. avifLibrary() runs openAvifLibrary() once and keeps the outcome, table or error text,
 * in a static. From then on each call returns that table or throws that error.
 */
#include "core/avif_library.h"

#include "core/avif_library_name.h"
#include "core/codec_texts.h"
#include "core/error.h"

#include <dlfcn.h>

namespace vistrel {

std::string openAvifLibrary(const char* soname, AvifLibrary& table) {
    const auto failure = [soname](const std::string& reason) {
        return std::string(codec_texts::kAvifErrorPrefix) + codec_texts::kAvifLibraryMissing + soname +
               codec_texts::kAvifLibraryMissingEnd + reason;
    };
    // Bound at once: a library without one of the functions is refused here, not at the call.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return failure(::dlerror()); // set whenever dlopen fails
    // Filled aside and copied to the caller's table only once every function is found, so a
    // failure leaves that table as it was.
    AvifLibrary filled;
#define VISTREL_AVIF_RESOLVE(name)                                                                           \
    filled.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                               \
    if (!filled.name) {                                                                                      \
        ::dlclose(handle);                                                                                   \
        return failure(codec_texts::kAvifLibraryLacks + std::string(#name));                                 \
    }
    VISTREL_AVIF_FUNCTIONS(VISTREL_AVIF_RESOLVE)
#undef VISTREL_AVIF_RESOLVE
    table = filled;
    return {};
}

const AvifLibrary& avifLibrary() {
    struct Loaded {
        AvifLibrary table;
        std::string error;
    };
    // The error is stored, not thrown: an exception leaving the initialiser would leave the static
    // uninitialised, and the next call would try to open the library again.
    static const Loaded loaded = [] {
        Loaded result;
        result.error = openAvifLibrary(kAvifLibrarySoname, result.table);
        return result;
    }();
    if (!loaded.error.empty())
        throw Error(loaded.error);
    return loaded.table;
}

} // namespace vistrel

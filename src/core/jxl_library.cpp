/*
 * Opens libjxl, then the library of its thread pool, into one function table that lasts as long as
 * the process. The outcome of that single attempt, a table or an error text, is kept in a
 * function-local static. Each call looks at the text first and either throws it as Error or
 * returns the same table by reference.
 */
#include "core/jxl_library.h"

#include "core/codec_texts.h"
#include "core/error.h"
#include "core/opened_library.h"
#include "core/opened_library_names.h"

#include <string>

namespace vistrel {

const JxlLibrary& jxlLibrary() {
    struct Loaded {
        JxlLibrary table;
        std::string error;
    };
    // The initializer runs once even when threads race to it. A failure is stored, not thrown
    // here, because an exception would leave the static uninitialized and the next call would try
    // again.
    static const Loaded loaded = [] {
        Loaded result;
        result.error = openLibraryTable(kJxlLibrarySoname, codec_texts::kJxlErrorPrefix,
                                        codec_texts::kJxlLibraryMissing, [&](void* handle) {
#define VISTREL_JXL_RESOLVE(name) VISTREL_RESOLVE_INTO(result.table, handle, name)
                                            VISTREL_JXL_FUNCTIONS(VISTREL_JXL_RESOLVE)
                                            return std::string();
                                        });
        if (result.error.empty())
            result.error = openLibraryTable(kJxlThreadsLibrarySoname, codec_texts::kJxlErrorPrefix,
                                            codec_texts::kJxlLibraryMissing, [&](void* handle) {
                                                VISTREL_JXL_THREADS_FUNCTIONS(VISTREL_JXL_RESOLVE)
                                                return std::string();
                                            });
#undef VISTREL_JXL_RESOLVE
        return result;
    }();
    if (!loaded.error.empty())
        throw Error(loaded.error);
    return loaded.table;
}

} // namespace vistrel

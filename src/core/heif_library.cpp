/*
 * Opens libheif once per process, fills the function table from it and runs heif_init, then hands
 * out that table or throws the stored error.
 */
#include "core/heif_library.h"

#include "core/codec_texts.h"
#include "core/error.h"
#include "core/opened_library.h"
#include "core/opened_library_names.h"

#include <string>

namespace vistrel {

const HeifLibrary& heifLibrary() {
    struct Loaded {
        HeifLibrary table;
        std::string error;
    };
    // The initialiser hands a failure back as text instead of throwing it: a throw would leave the
    // static uninitialised, and the next call would try to open the library again.
    static const Loaded loaded = [] {
        Loaded result;
        result.error = openLibraryTable(kHeifLibrarySoname, codec_texts::kHeifErrorPrefix,
                                        codec_texts::kHeifLibraryMissing, [&](void* handle) {
#define VISTREL_HEIF_RESOLVE(name) VISTREL_RESOLVE_INTO(result.table, handle, name)
                                            VISTREL_HEIF_FUNCTIONS(VISTREL_HEIF_RESOLVE)
#undef VISTREL_HEIF_RESOLVE
                                            return std::string();
                                        });
        // Registers the decoder plugins; kept for the whole process.
        if (result.error.empty())
            result.table.heif_init(nullptr);
        return result;
    }();
    if (!loaded.error.empty())
        throw Error(loaded.error);
    return loaded.table;
}

} // namespace vistrel

#pragma once
// Opening a shared library on first use and filling a table of its functions, for the codec
// libraries a process should not map before it meets their files (heif_library.h,
// jxl_library.h; avif_library.h is the first of its kind).
#include "core/codec_texts.h"

#include <dlfcn.h>

#include <string>

namespace vistrel {

// Opens soname (RTLD_NOW, RTLD_LOCAL) and hands its handle to fill(handle), which returns the
// name of the first function it could not find, or an empty text. Returns an empty text on
// success, otherwise prefix + missing + soname + ", which cannot be loaded: " + the reason. The
// handle of a library that was filled is kept for the process.
template <typename Fill>
std::string openLibraryTable(const char* soname, const char* prefix, const char* missing, Fill fill) {
    const auto failure = [&](const std::string& reason) {
        return std::string(prefix) + missing + soname + codec_texts::kAvifLibraryMissingEnd + reason;
    };
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return failure(::dlerror());
    const std::string lacking = fill(handle);
    if (!lacking.empty()) {
        ::dlclose(handle);
        return failure(codec_texts::kAvifLibraryLacks + lacking);
    }
    return {};
}

} // namespace vistrel

// Inside a fill function: looks up one function into table.name, returning its name when absent.
#define VISTREL_RESOLVE_INTO(table, handle, name)                                                           \
    table.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                \
    if (!table.name)                                                                                         \
        return std::string(#name);

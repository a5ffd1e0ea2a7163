#include "text_module_loader.h"

#include "module_path.h"
#include "stamp_drawing.h"

#include "core/error.h"

#include <dlfcn.h>

namespace vistrel::cli {

void* textModuleSymbol(const char* symbol) {
    std::string error;
    const std::string module = modulePath(kTextModuleFile, error);
    if (module.empty())
        throw Error("Text drawing is not available: " + error);
    // The module comes in a package of its own (it brings Qt Gui and the graphics stack).
    if (::access(module.c_str(), R_OK) != 0)
        throw Error("Text drawing is not available: the text module " + std::string(kTextModuleFile) +
                    " (package vistrel-cli-text) is not installed");
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Error(std::string("Text drawing is not available: ") + ::dlerror());
    void* address = ::dlsym(handle, symbol);
    if (!address)
        throw Error(std::string("Text drawing is not available: ") + ::dlerror());
    return address;
}

} // namespace vistrel::cli

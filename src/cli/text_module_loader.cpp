#include "text_module_loader.h"

#include "stamp_drawing.h"

#include "core/error.h"

#include <climits>

#include <dlfcn.h>
#include <unistd.h>

namespace vistrel::cli {

void* textModuleSymbol(const char* symbol) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        throw Error("Text drawing is not available: the program's folder is unknown");
    std::string folder(self, std::size_t(length));
    folder.erase(folder.rfind('/') + 1);
    // Beside the program in a build; in an installation, in the program's private library
    // folder (VISTREL_TEXT_MODULE_FOLDER, relative to <prefix>/bin).
    std::string module = folder + kTextModuleFile;
    if (::access(module.c_str(), R_OK) != 0)
        module = folder + VISTREL_TEXT_MODULE_FOLDER + kTextModuleFile;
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

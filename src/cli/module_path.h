#pragma once
// Where the modules of vistrel-cli lie: beside the program in a build tree, in the program's
// private library folder in an installation (VISTREL_MODULE_FOLDER, relative to <prefix>/bin:
// lib/<multiarch>/vistrel). Plain C
// and C++ only, so that the program can use it before any library is loaded.
#include <string>

#include <climits>

#include <unistd.h>

namespace vistrel::cli {

// The module file's path, or "" with the reason in error when the program's folder is unknown.
inline std::string modulePath(const char* file, std::string& error) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        error = "the program's folder is unknown";
        return {};
    }
    std::string folder(self, std::size_t(length));
    folder.erase(folder.rfind('/') + 1);
    std::string module = folder + file;
    if (::access(module.c_str(), R_OK) != 0)
        module = folder + VISTREL_MODULE_FOLDER + file;
    return module;
}

} // namespace vistrel::cli

// vistrel-cli itself: answers `--version`, the one command line that needs nothing of the
// engine, and passes every other to the engine module (engine_entry.h). Only the C and C++
// runtimes are loaded before that.
#include "cli/engine_entry.h"
#include "cli/module_path.h"

#include "core/program_texts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // as the engine's: a file (here the engine's own) failed
} // namespace

int main(int argc, char** argv) {
    using namespace vistrel;
    // A standard stream the caller closed is held by /dev/null opened for reading: no file
    // opened later takes its number (an output file would get the readouts), and writing to it
    // fails, which the engine reports. The lowest free number is taken, so each lands in place.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            (void)::open("/dev/null", O_RDONLY);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(texts::kVersion);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    std::string error;
    const std::string module = cli::modulePath(cli::kEngineModuleFile, error);
    // Bound lazily: the engine is built with the program, so every call it makes resolves, and
    // only the ones this command line reaches are looked up.
    void* handle = module.empty() ? nullptr : ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = handle ? ::dlsym(handle, cli::kEngineMainSymbol) : nullptr;
    if (!entry) {
        if (error.empty())
            error = ::dlerror();
        std::fprintf(stderr, "vistrel-cli: the engine cannot be loaded: %s\n", error.c_str());
        return kExitFailed;
    }
    return reinterpret_cast<cli::EngineMainFunction>(entry)(argc, argv);
}

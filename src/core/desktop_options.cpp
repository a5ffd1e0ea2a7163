/*
 * Looks through the arguments from left to right and answers the first one that asks for
 * information, giving back the exit status to end with. An empty result tells the caller to start
 * normally.
 */
#include "core/desktop_options.h"

#include "core/program_texts.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vistrel {

namespace {
int print(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush comes first so that it runs even after a short write; buffered text may meet a
    // full disk only here.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
} // namespace

std::optional<int> answerInformationOption(int argc, const char* const* argv,
                                           const std::function<std::vector<LibraryVersion>()>& libraries) {
    // Tested ahead of the loop, which would stop at a plain "--version" and leave out the
    // libraries.
    if (asksVerboseVersion(argc, argv))
        return print(versionReport("vistrel", libraries ? libraries() : coreLibraryVersions()));
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // What follows "--" is not an option, so "-- --help" gives no answer here.
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return print(kDesktopUsage);
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0)
            return print(std::string("vistrel ") + texts::kVersion + '\n');
    }
    return std::nullopt;
}

} // namespace vistrel

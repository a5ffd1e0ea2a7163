#pragma once
// The desktop program's informational options, answered before any window or display is
// touched: "--help" / "-h" prints the usage, "--version" / "-v" the version, both on stdout;
// "--version --verbose" adds the versions of the libraries the program runs with.
#include "core/library_versions.h"

#include <functional>
#include <optional>
#include <vector>

namespace vistrel {

// The usage text of the desktop program.
inline constexpr char kDesktopUsage[] =
    "Usage: vistrel [FILE...]\n"
    "Vistrel 6: JPEG compression with the result beside the picture, effects, resize, a copyright\n"
    "stamp and a batch converter.\n"
    "\n"
    "One FILE opens in the editor; several go to the batch converter.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit (with --verbose, the libraries' versions too)\n"
    "\n"
    "The same work without a window: vistrel-cli --help\n";

// When the arguments ask for help or the version (before any "--"), prints the answer and
// returns the exit status (0, or 1 when stdout cannot be written); otherwise nothing.
// `libraries` lists the libraries for "--version --verbose" (asksVerboseVersion).
std::optional<int> answerInformationOption(int argc, const char* const* argv,
                                           const std::function<std::vector<LibraryVersion>()>& libraries = {});

} // namespace vistrel

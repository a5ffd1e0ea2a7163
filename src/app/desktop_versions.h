#pragma once
// The libraries the desktop program runs with, for `vistrel --version --verbose`.
#include "core/library_versions.h"

#include <vector>

namespace vistrel {

// The engine's libraries, then the web engine of the GPS map and the update check's libraries.
std::vector<LibraryVersion> desktopLibraryVersions();

} // namespace vistrel

#pragma once
// The versions of the libraries the update check downloads and verifies with.
#include "core/library_versions.h"

#include <vector>

namespace vistrel {

// libcurl and OpenSSL's crypto library, as they report themselves at run time.
std::vector<LibraryVersion> updateLibraryVersions();

} // namespace vistrel

/*
 * Extends the core library list with the web engine's entry, then the update check's entries,
 * keeping that order.
 */
#include "app/desktop_versions.h"

#include "update/update_library_versions.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <string>

namespace vistrel {

std::vector<LibraryVersion> desktopLibraryVersions() {
    std::vector<LibraryVersion> libraries = coreLibraryVersions();
    // One operand must be a std::string, since two plain char pointers cannot be joined with +.
    libraries.push_back({"Qt WebEngine", std::string(qWebEngineVersion()) + " (Chromium " +
                                             qWebEngineChromiumVersion() + ')'});
    for (LibraryVersion& library : updateLibraryVersions())
        libraries.push_back(std::move(library));
    return libraries;
}

} // namespace vistrel

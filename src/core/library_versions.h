#pragma once
// The versions of the libraries a program runs with, for `--version --verbose`: each as the
// library reports it at run time where it can (libjpeg-turbo tells only the version it was
// built with), libavif opened as for the first AVIF file, or why it cannot be.
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

struct LibraryVersion {
    std::string name;
    std::string version; // "2.14", or the reason it is not available
};

// Qt Core, libjpeg-turbo, libpng, zlib, Little CMS, libwebp, libavif (with the AV1 codecs it
// was built with), libheif, libjxl, libtiff and giflib; libavif opened by the given soname (the
// program's own by default), libheif and libjxl as for their first file.
std::vector<LibraryVersion> coreLibraryVersions();
std::vector<LibraryVersion> coreLibraryVersions(const char* avifSoname);

// "<program> <version>\n", then one line "<name> <version>" per library.
std::string versionReport(std::string_view program, const std::vector<LibraryVersion>& libraries);

// True when the arguments are "--version" and "--verbose" (in either order) and nothing else.
bool asksVerboseVersion(int argc, const char* const* argv);

} // namespace vistrel

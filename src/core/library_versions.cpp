/*
 * Collects the names and versions of the libraries in use and formats them as text. The helpers
 * turn each library's own form of version, be it a packed number, a sentence or compile-time
 * macros, into a short string, and coreLibraryVersions lists them in the order the report prints.
 * For a library opened at run time, a failure to open becomes the version text, so one absent
 * library does not cost the report its other lines.
 */
#include "core/library_versions.h"

#include "core/avif_library.h"
#include "core/avif_library_name.h"
#include "core/error.h"
#include "core/heif_library.h"
#include "core/jxl_library.h"
#include "core/program_texts.h"

#include <QtGlobal>

#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vistrel {

namespace {

// libwebp and Little CMS report a number: 0x010204 is 1.2.4, 2140 is 2.14 (2160 2.16).
std::string webpVersion(int packed) {
    return std::to_string((packed >> 16) & 0xff) + '.' + std::to_string((packed >> 8) & 0xff) + '.' +
           std::to_string(packed & 0xff);
}

// The last digit is the patch and is left out when it is 0: 2131 splits into 2, 131 / 10 = 13 and
// 1 and reads 2.13.1, while 2140 stays 2.14.
std::string lcmsVersion(int encoded) {
    const int major = encoded / 1000;
    const int minor = encoded % 1000 / 10;
    const int patch = encoded % 10;
    std::string text = std::to_string(major) + '.' + std::to_string(minor);
    return patch ? text + '.' + std::to_string(patch) : text;
}

// LIBJPEG_TURBO_VERSION_NUMBER is 2001005 for 2.1.5.
std::string jpegTurboVersion() {
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    constexpr long number = LIBJPEG_TURBO_VERSION_NUMBER;
    return std::to_string(number / 1000000) + '.' + std::to_string(number / 1000 % 1000) + '.' +
           std::to_string(number % 1000) + texts::kBuiltWithSuffix;
#else
    return std::to_string(JPEG_LIB_VERSION) + texts::kBuiltWithSuffix;
#endif
}

// Fills a table of its own from the given soname, so the answer is about that library and not
// about one opened earlier. A failed open comes back as text, not as an exception.
std::string avifVersion(const char* soname) {
    AvifLibrary table;
    const std::string error = openAvifLibrary(soname, table);
    if (!error.empty())
        return texts::kLibraryUnavailable + error;
    // avifCodecVersions expects a buffer of 256 characters. It starts zeroed, so it reads as an
    // empty string if nothing is written.
    char codecs[256] = {};
    table.avifCodecVersions(codecs);
    std::string text = table.avifVersion();
    if (codecs[0])
        text += std::string(" (") + codecs + ')';
    return text;
}

// libjxl packs 0.7.0 as 7000 (major * 1000000 + minor * 1000 + patch).
std::string jxlVersion() {
    try {
        const std::uint32_t packed = jxlLibrary().JxlDecoderVersion();
        return std::to_string(packed / 1000000) + '.' + std::to_string(packed / 1000 % 1000) + '.' +
               std::to_string(packed % 1000);
    } catch (const Error& e) {
        return texts::kLibraryUnavailable + std::string(e.what());
    }
}

// Failure arrives here as a thrown Error, where openAvifLibrary returns a string; the catch turns
// it into the same kind of version text.
std::string heifVersion() {
    try {
        return heifLibrary().heif_get_version();
    } catch (const Error& e) {
        return texts::kLibraryUnavailable + std::string(e.what());
    }
}

// "LIBTIFF, Version 4.5.0\nCopyright ...": the number after "Version ".
std::string tiffVersion() {
    const std::string text = TIFFGetVersion();
    const std::size_t at = text.find("Version ");
    // Without the marker the first line serves as the version; if there is no newline either, npos
    // makes substr take the whole text.
    if (at == std::string::npos)
        return text.substr(0, text.find('\n'));
    // 8 is the length of the marker. In the sample above it stands at 9, so the number starts at
    // 17 and the newline at 22 leaves 5 characters. With no newline or space after the number, the
    // count is huge and substr stops at the end of the text.
    const std::size_t start = at + 8;
    return text.substr(start, text.find_first_of("\n ", start) - start);
}

std::string gifVersion() {
    return std::to_string(GIFLIB_MAJOR) + '.' + std::to_string(GIFLIB_MINOR) + '.' + std::to_string(GIFLIB_RELEASE) +
           texts::kBuiltWithSuffix;
}

} // namespace

std::vector<LibraryVersion> coreLibraryVersions(const char* avifSoname) {
    return {
        {"Qt", qVersion()},
        {"libjpeg-turbo", jpegTurboVersion()},
        {"libpng", png_get_libpng_ver(nullptr)},
        {"zlib", zlibVersion()},
        {"Little CMS", lcmsVersion(cmsGetEncodedCMMversion())},
        {"libwebp", webpVersion(WebPGetDecoderVersion())},
        {"libavif", avifVersion(avifSoname)},
        {"libheif", heifVersion()},
        {"libjxl", jxlVersion()},
        {"libtiff", tiffVersion()},
        {"giflib", gifVersion()},
    };
}

std::vector<LibraryVersion> coreLibraryVersions() { return coreLibraryVersions(kAvifLibrarySoname); }

std::string versionReport(std::string_view program, const std::vector<LibraryVersion>& libraries) {
    std::string text = std::string(program) + ' ' + texts::kVersion + '\n';
    for (const LibraryVersion& library : libraries)
        text += library.name + ' ' + library.version + '\n';
    return text;
}

bool asksVerboseVersion(int argc, const char* const* argv) {
    // argv[0] is the program's name, so two options make three. The test also keeps argv[1] and
    // argv[2] in range below.
    if (argc != 3)
        return false;
    const auto is = [](const char* argument, const char* option) { return std::strcmp(argument, option) == 0; };
    return (is(argv[1], "--version") && is(argv[2], "--verbose")) ||
           (is(argv[1], "--verbose") && is(argv[2], "--version"));
}

} // namespace vistrel

// libheif and libjxl opened on first use: the installed libraries fill their tables; a library
// that is not there, or one without the functions, gives a message naming it.
#include "core/codec_texts.h"
#include "core/heif_library.h"
#include "core/jxl_library.h"
#include "core/opened_library.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

TEST(OpenedLibrary, TheInstalledLibrariesFillTheirTablesOnce) {
    const HeifLibrary& heif = heifLibrary();
#define VISTREL_EXPECT_SET(name) EXPECT_NE(reinterpret_cast<const void*>(heif.name), nullptr) << #name;
    VISTREL_HEIF_FUNCTIONS(VISTREL_EXPECT_SET)
#undef VISTREL_EXPECT_SET
    EXPECT_EQ(&heifLibrary(), &heif);
    const JxlLibrary& jxl = jxlLibrary();
#define VISTREL_EXPECT_SET(name) EXPECT_NE(reinterpret_cast<const void*>(jxl.name), nullptr) << #name;
    VISTREL_JXL_FUNCTIONS(VISTREL_EXPECT_SET)
    VISTREL_JXL_THREADS_FUNCTIONS(VISTREL_EXPECT_SET)
#undef VISTREL_EXPECT_SET
    EXPECT_EQ(&jxlLibrary(), &jxl);
}

TEST(OpenedLibrary, ALibraryThatCannotServeIsNamedInTheMessage) {
    const struct {
        const char* soname;
        const char* reason; // after the library's name
    } cases[] = {
        {"libvistrel-test-no-such-jxl.so.0", "cannot open shared object file"},
        // There, but not libjxl: the function asked for is missing.
        {"libz.so.1", "it has no function JxlDecoderCreate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        JxlLibrary table;
        const std::string message = openLibraryTable(c.soname, codec_texts::kJxlErrorPrefix, codec_texts::kJxlLibraryMissing,
                                                     [&](void* handle) {
                                                         VISTREL_RESOLVE_INTO(table, handle, JxlDecoderCreate)
                                                         return std::string();
                                                     });
        const std::string start = std::string(codec_texts::kJxlErrorPrefix) + codec_texts::kJxlLibraryMissing + c.soname +
                                  codec_texts::kAvifLibraryMissingEnd;
        EXPECT_EQ(message.substr(0, start.size()), start);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

} // namespace
} // namespace vistrel

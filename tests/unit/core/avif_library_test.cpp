// libavif opened on first use: the real library fills the whole table; a library that is not
// there, or one without libavif's functions, gives a message naming it and leaves the table empty.
#include "core/avif_library.h"
#include "core/codec_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

bool anyMember(const AvifLibrary& table, bool (*test)(const void*)) {
    bool any = false;
#define VISTREL_TEST_MEMBER(name) any = any || test(reinterpret_cast<const void*>(table.name));
    VISTREL_AVIF_FUNCTIONS(VISTREL_TEST_MEMBER)
#undef VISTREL_TEST_MEMBER
    return any;
}
bool isNull(const void* function) {
    return function == nullptr;
}
bool isSet(const void* function) {
    return function != nullptr;
}

TEST(AvifLibrary, TheInstalledLibraryFillsTheTableOnce) {
    const AvifLibrary& library = avifLibrary();
    EXPECT_FALSE(anyMember(library, isNull));
    EXPECT_STREQ(library.avifResultToString(AVIF_RESULT_OK), "OK");
    EXPECT_EQ(&avifLibrary(), &library);
}

TEST(AvifLibrary, ALibraryThatCannotServeIsNamedInTheMessage) {
    struct Case {
        const char* soname;
        const char* reason; // in the message after the library's name
    };
    const Case cases[] = {
        {"libvistrel-test-no-such-avif.so.0", "cannot open shared object file"},
        // There, but not libavif: the first function the table needs is missing.
        {"libz.so.1", "it has no function avifVersion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        AvifLibrary table;
        const std::string message = openAvifLibrary(c.soname, table);
        EXPECT_EQ(message.rfind(std::string(codec_texts::kAvifErrorPrefix) +
                                    codec_texts::kAvifLibraryMissing + c.soname +
                                    codec_texts::kAvifLibraryMissingEnd,
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_FALSE(anyMember(table, isSet));
    }
}

} // namespace
} // namespace vistrel

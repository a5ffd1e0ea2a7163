// The name of a colour profile, as the EXIF information shows it.
#include "core/srgb_convert.h"
#include "icc_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

using namespace vistrel;

namespace {

// An sRGB profile whose description is `description` (wide characters, so any letters).
Bytes profileNamed(const wchar_t* description) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

TEST(ColourProfileName, DescriptionAsUtf8OrNothing) {
    EXPECT_EQ(colourProfileName(profileNamed(L"Display P3")), "Display P3");
    // Letters beyond ASCII come out as UTF-8.
    EXPECT_EQ(colourProfileName(profileNamed(L"Barevn\u00fd profil \u0159")),
              "Barevn\xc3\xbd profil \xc5\x99");
    EXPECT_EQ(colourProfileName(test::adobeLikeProfile()), "RGB built-in");
    // No profile, or bytes that are none: no name, no failure.
    EXPECT_EQ(colourProfileName(Bytes()), "");
    const Bytes garbage(200, 0x5A);
    EXPECT_EQ(colourProfileName(garbage), "");
    Bytes cut = profileNamed(L"Display P3");
    cut.resize(cut.size() / 3);
    EXPECT_EQ(colourProfileName(cut), "");
}

} // namespace

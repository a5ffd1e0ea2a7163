/*
 * Uses Little CMS to read the description of an ICC profile as UTF-8 and to convert a picture's
 * pixels to sRGB in place. Both functions open the profile from memory and give up with an empty
 * or false result on failure. Small owning structs release the library handles on each return
 * path.
 */
#include "core/srgb_convert.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdint>

namespace vistrel {

namespace {

// Owns the handle, which may be null; a copy would close it twice.
struct Profile {
    cmsHPROFILE handle;
    ~Profile() {
        if (handle)
            cmsCloseProfile(handle);
    }
};

struct Transform {
    cmsHTRANSFORM handle;
    ~Transform() {
        if (handle)
            cmsDeleteTransform(handle);
    }
};

// Rows converted per call, so no single count passes what the library's size argument holds.
constexpr int kRowBatch = 64;

} // namespace

std::string colourProfileName(ByteView icc) {
    if (icc.empty())
        return {};
    const Profile profile{cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()))};
    if (!profile.handle)
        return {};
    // The library hands the description out as wide characters; the length asked first.
    const cmsUInt32Number bytes =
        cmsGetProfileInfo(profile.handle, cmsInfoDescription, "en", "US", nullptr, 0);
    // Rejects a zero length as well as a description over 4096 wide characters, which bounds the
    // allocation below.
    if (bytes < sizeof(wchar_t) || bytes > 4096 * sizeof(wchar_t))
        return {};
    std::wstring wide(bytes / sizeof(wchar_t), L'\0');
    cmsGetProfileInfo(profile.handle, cmsInfoDescription, "en", "US", wide.data(), bytes);
    // Trailing terminators must go, or the loop below would turn each into a question mark.
    while (!wide.empty() && wide.back() == L'\0')
        wide.pop_back();
    std::string utf8;
    for (const wchar_t c : wide) {
        const auto code = std::uint32_t(c);
        // Control characters, surrogates and out-of-range values become a question mark; the rest
        // is encoded by size, so 0xE9 gives the bytes 0xC3 0xA9.
        if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            utf8 += '?';
        else if (code < 0x80)
            utf8 += char(code);
        else if (code < 0x800)
            utf8 += {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
        else if (code < 0x10000)
            utf8 += {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
        else
            utf8 += {char(0xF0 | code >> 18), char(0x80 | (code >> 12 & 0x3F)),
                     char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
    }
    return utf8;
}

bool convertToSrgb(Picture& picture, ByteView icc) {
    if (icc.empty() || picture.empty())
        return false;
    const Profile source{cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()))};
    // The transform reads three channels per pixel, so other colour spaces are refused before any
    // pixel changes.
    if (!source.handle || cmsGetColorSpace(source.handle) != cmsSigRgbData)
        return false;
    const Profile srgb{cmsCreate_sRGBProfile()};
    if (!srgb.handle)
        return false;
    const Transform transform{
        cmsCreateTransform(source.handle, TYPE_BGR_8, srgb.handle, TYPE_BGR_8, INTENT_PERCEPTUAL, 0)};
    if (!transform.handle)
        return false;
    for (int y = 0; y < picture.height(); y += kRowBatch) {
        const int rows = std::min(kRowBatch, picture.height() - y);
        // One call covers the whole batch, which relies on rows lying back to back without
        // padding; a height of 150 gives batches of 64, 64 and 22 rows.
        cmsDoTransform(transform.handle, picture.row(y), picture.row(y),
                       cmsUInt32Number(picture.width()) * cmsUInt32Number(rows));
    }
    return true;
}

} // namespace vistrel

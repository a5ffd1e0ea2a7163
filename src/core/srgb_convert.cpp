#include "core/srgb_convert.h"

#include <lcms2.h>

#include <algorithm>

namespace vistrel {

namespace {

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

bool convertToSrgb(Picture& picture, ByteView icc) {
    if (icc.empty() || picture.empty())
        return false;
    const Profile source{cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()))};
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
        cmsDoTransform(transform.handle, picture.row(y), picture.row(y),
                       cmsUInt32Number(picture.width()) * cmsUInt32Number(rows));
    }
    return true;
}

} // namespace vistrel

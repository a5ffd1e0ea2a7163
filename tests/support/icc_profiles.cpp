/*
 * Builds an RGB profile with Little CMS from a white point, three primaries and one shared tone
 * curve, then returns it as bytes, throwing if creation fails.
 */
#include "icc_profiles.h"

#include <lcms2.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace vistrel::test {

Bytes adobeLikeProfile(int curveEntries) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = nullptr;
    if (curveEntries > 0) {
        std::vector<cmsUInt16Number> table(static_cast<std::size_t>(curveEntries));
        // Spreads 0..1 over the table, so the last entry is exactly 65535; the divisor requires at
        // least two entries.
        for (int i = 0; i < curveEntries; ++i)
            table[std::size_t(i)] = cmsUInt16Number(std::lround(65535.0 * std::pow(double(i) / (curveEntries - 1), 2.2)));
        curve = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(curveEntries), table.data());
    } else {
        curve = cmsBuildGamma(nullptr, 2.2);
    }
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile keeps its own copies, and the three array slots alias one curve, so it is freed
    // once.
    cmsFreeToneCurve(curve);
    if (!profile)
        throw std::runtime_error("cannot make the profile");
    cmsUInt32Number size = 0;
    // With no buffer, this call only reports the size needed.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    bytes.resize(size);
    return bytes;
}

} // namespace vistrel::test

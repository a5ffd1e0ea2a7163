#include "core/nclx_profile.h"

#include <lcms2.h>

#include <memory>

namespace vistrel {

namespace {

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct CurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

// The parametric curve of a transfer function: lcms type 4 (y = (ax + b)^g above d, cx below)
// for the piecewise ones, type 1 (y = x^g) for pure powers; nothing for the others.
std::unique_ptr<cmsToneCurve, CurveFree> curveOf(int transfer) {
    switch (transfer) {
    case 13: { // sRGB
        const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return std::unique_ptr<cmsToneCurve, CurveFree>(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case 1: case 6: case 14: case 15: { // BT.709, BT.601, BT.2020
        const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return std::unique_ptr<cmsToneCurve, CurveFree>(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case 4: case 5: case 8: { // gamma 2.2, gamma 2.8, linear
        const cmsFloat64Number p[1] = {transfer == 4 ? 2.2 : transfer == 5 ? 2.8 : 1.0};
        return std::unique_ptr<cmsToneCurve, CurveFree>(cmsBuildParametricToneCurve(nullptr, 1, p));
    }
    default:
        return nullptr;
    }
}

} // namespace

Bytes iccOfCodedColours(const CodedColours& colours) {
    if (colours.primaries == 2 || colours.transfer == 2 || colours.primaries == 0)
        return {};
    if (colours.primaries == 1 && colours.transfer == 13)
        return {};
    if (colours.white[1] <= 0 || colours.red[1] <= 0 || colours.green[1] <= 0 || colours.blue[1] <= 0)
        return {};
    const std::unique_ptr<cmsToneCurve, CurveFree> curve = curveOf(colours.transfer);
    if (!curve)
        return {};
    const cmsCIExyY white{colours.white[0], colours.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{colours.red[0], colours.red[1], 1.0},
                                    {colours.green[0], colours.green[1], 1.0},
                                    {colours.blue[0], colours.blue[1], 1.0}};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, ProfileClose> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    Bytes icc(size);
    if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size))
        return {};
    icc.resize(size);
    return icc;
}

} // namespace vistrel

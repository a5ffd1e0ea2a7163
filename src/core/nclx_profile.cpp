/*
 * Turns a picture's colour code points or chromaticities into the bytes of an ICC profile, using
 * lcms. iccOfCodedColours works on a copy of the description, fills in missing chromaticities from
 * a table, builds one tone curve for all three channels and saves the resulting matrix profile to
 * memory. Whatever needs no profile, cannot be described or fails in lcms ends in empty Bytes, so
 * a caller cannot tell these cases apart.
 */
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
        // lcms takes the parameters in the order g, a, b, c, d. The two pieces meet at d: 0.04045
        // / 12.92 and ((0.04045 + 0.055) / 1.055)^2.4 both give about 0.0031.
        const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return std::unique_ptr<cmsToneCurve, CurveFree>(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case 1: case 6: case 14: case 15: { // BT.709, BT.601, BT.2020
        // Profile curves run from the coded signal to linear light, hence the exponent 1 / 0.45
        // and the slope 1 / 4.5: a signal of 0.081 gives 0.018.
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

// The chromaticities of the common primaries' code points (red, green, blue, white x and y).
bool chromaticitiesOf(int primaries, CodedColours& colours) {
    static constexpr struct {
        int code;
        double values[8];
    } kTable[] = {
        {1, {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290}},  // BT.709, sRGB
        {4, {0.670, 0.330, 0.210, 0.710, 0.140, 0.080, 0.310, 0.316}},    // BT.470 M
        {5, {0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 0.3127, 0.3290}},  // BT.601 625 lines
        {6, {0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290}},  // BT.601 525 lines
        {7, {0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290}},  // SMPTE 240M
        {9, {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}},  // BT.2020
        {11, {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}},   // DCI-P3
        {12, {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}}, // Display P3
        {22, {0.630, 0.340, 0.295, 0.605, 0.155, 0.077, 0.3127, 0.3290}}, // EBU 3213
    };
    for (const auto& entry : kTable)
        if (entry.code == primaries) {
            const double* v = entry.values;
            colours.red[0] = v[0], colours.red[1] = v[1], colours.green[0] = v[2], colours.green[1] = v[3];
            colours.blue[0] = v[4], colours.blue[1] = v[5], colours.white[0] = v[6], colours.white[1] = v[7];
            return true;
        }
    return false;
}

} // namespace

Bytes iccOfCodedColours(const CodedColours& given) {
    CodedColours colours = given;
    // A white y of 0 means that no chromaticities were given: the table then sets all eight
    // values, and a code point it lacks ends here. Given chromaticities skip the table.
    if (colours.white[1] <= 0 && !chromaticitiesOf(colours.primaries, colours))
        return {};
    if (colours.primaries == 2 || colours.transfer == 2 || colours.primaries == 0)
        return {};
    // Both codes must match: BT.709 primaries with transfer 1 still get a profile, because that
    // curve differs from sRGB's.
    if (colours.primaries == 1 && colours.transfer == 13)
        return {};
    // Turning x and y into XYZ divides by y, and given chromaticities arrive here unchecked by the
    // table.
    if (colours.white[1] <= 0 || colours.red[1] <= 0 || colours.green[1] <= 0 || colours.blue[1] <= 0)
        return {};
    const std::unique_ptr<cmsToneCurve, CurveFree> curve = curveOf(colours.transfer);
    if (!curve)
        return {};
    const cmsCIExyY white{colours.white[0], colours.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{colours.red[0], colours.red[1], 1.0},
                                    {colours.green[0], colours.green[1], 1.0},
                                    {colours.blue[0], colours.blue[1], 1.0}};
    // lcms stores its own copies in the profile, so one curve can serve three channels and is
    // still freed here.
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, ProfileClose> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    // With a null buffer lcms only reports the size needed; the second call fills the buffer.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    Bytes icc(size);
    if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size))
        return {};
    icc.resize(size);
    return icc;
}

} // namespace vistrel

#include "contrast_colour.h"

#include <array>

namespace vistrel {

namespace {

// A classic desktop colour scheme, indexed by the system colour number in the low byte of a
// stored system colour. The desktop's live scheme is not used: the stamp runs on worker
// threads and in the command-line program, where no desktop palette can be asked.
constexpr std::array<Rgb, 31> kSystemColours{{
    {212, 208, 200}, // 0 scroll bar
    {58, 110, 165},  // 1 desktop background
    {10, 36, 106},   // 2 active caption
    {128, 128, 128}, // 3 inactive caption
    {212, 208, 200}, // 4 menu
    {255, 255, 255}, // 5 window background
    {0, 0, 0},       // 6 window frame
    {0, 0, 0},       // 7 menu text
    {0, 0, 0},       // 8 window text
    {255, 255, 255}, // 9 caption text
    {212, 208, 200}, // 10 active border
    {212, 208, 200}, // 11 inactive border
    {128, 128, 128}, // 12 application workspace
    {10, 36, 106},   // 13 highlight
    {255, 255, 255}, // 14 highlight text
    {212, 208, 200}, // 15 button face
    {128, 128, 128}, // 16 button shadow
    {128, 128, 128}, // 17 grey text
    {0, 0, 0},       // 18 button text
    {212, 208, 200}, // 19 inactive caption text
    {255, 255, 255}, // 20 button highlight
    {64, 64, 64},    // 21 3D dark shadow
    {212, 208, 200}, // 22 3D light
    {0, 0, 0},       // 23 tooltip text
    {255, 255, 225}, // 24 tooltip background
    {181, 181, 181}, // 25 (unused slot)
    {0, 0, 128},     // 26 hot-tracked item
    {166, 202, 240}, // 27 active caption gradient
    {192, 192, 192}, // 28 inactive caption gradient
    {10, 36, 106},   // 29 menu highlight
    {212, 208, 200}, // 30 menu bar
}};

} // namespace

Rgb rgbOfColour(std::int32_t colour) {
    const std::uint32_t bits = std::uint32_t(colour);
    if ((bits >> 24) == 0)
        return Rgb{std::uint8_t(bits & 0xFF), std::uint8_t((bits >> 8) & 0xFF),
                   std::uint8_t((bits >> 16) & 0xFF)};
    if ((bits >> 24) == 0xFF && (bits & 0x00FFFF00u) == 0 && (bits & 0xFF) < kSystemColours.size())
        return kSystemColours[bits & 0xFF];
    return Rgb{};
}

std::int32_t colourOfRgb(Rgb rgb) {
    return std::int32_t(std::uint32_t(rgb.red) | (std::uint32_t(rgb.green) << 8) |
                        (std::uint32_t(rgb.blue) << 16));
}

Rgb contrastColour(Rgb rgb) {
    return Rgb{std::uint8_t(rgb.red ^ 0x80), std::uint8_t(rgb.green ^ 0x80), std::uint8_t(rgb.blue ^ 0x80)};
}

std::int32_t contrastColour(std::int32_t colour) {
    return colourOfRgb(contrastColour(rgbOfColour(colour)));
}

QColor contrastColour(const QColor& colour) {
    const Rgb rgb = colour.isValid() ? Rgb{std::uint8_t(colour.red()), std::uint8_t(colour.green()),
                                           std::uint8_t(colour.blue())}
                                     : Rgb{};
    const Rgb result = contrastColour(rgb);
    return QColor(result.red, result.green, result.blue);
}

QColor toQColor(std::int32_t colour) {
    const Rgb rgb = rgbOfColour(colour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

std::int32_t fromQColor(const QColor& colour) {
    if (!colour.isValid())
        return 0;
    const QColor rgb = colour.toRgb();
    return colourOfRgb(Rgb{std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())});
}

} // namespace vistrel

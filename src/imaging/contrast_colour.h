#pragma once
// Colours of the copyright stamp. A stored colour is a signed 32-bit number: 0x00BBGGRR for a
// plain colour, or a negative number (top byte 0xFF) naming a system colour by its low byte.
#include <QColor>

#include <cstdint>

namespace vistrel {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb& other) const = default;
};

// The stored colour of the system's window text (the stamping font's starting colour).
inline constexpr std::int32_t kWindowTextColour = std::int32_t(0xFF000008u);

// The RGB value of a stored colour. A system colour takes its value from a fixed classic
// desktop scheme (window text is black, window background white); an unknown system colour
// or any other value with the top byte set counts as black, as an invalid colour does.
Rgb rgbOfColour(std::int32_t colour);
// A plain stored colour (0x00BBGGRR) of an RGB value.
std::int32_t colourOfRgb(Rgb rgb);

// The colour that stands out against the given one: each channel + 128, modulo 256.
Rgb contrastColour(Rgb rgb);
// The same for a stored colour (system colours resolved first); the result is always plain.
std::int32_t contrastColour(std::int32_t colour);
// The same for a QColor; an invalid QColor counts as black.
QColor contrastColour(const QColor& colour);

// Conversions between stored colours and QColor (system colours resolved as above).
QColor toQColor(std::int32_t colour);
std::int32_t fromQColor(const QColor& colour);

} // namespace vistrel

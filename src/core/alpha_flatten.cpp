#include "core/alpha_flatten.h"

namespace vistrel {

namespace {
// Blue is at byte `blue` of each four, red at 2 - blue.
template <int blue>
void flattenOverWhite(const std::uint8_t* bgra, std::size_t bgraStride, Picture& into) {
    for (int y = 0; y < into.height(); ++y) {
        const std::uint8_t* in = bgra + std::size_t(y) * bgraStride;
        std::uint8_t* out = into.row(y);
        for (int x = 0; x < into.width(); ++x, in += 4, out += 3) {
            const unsigned alpha = in[3];
            const unsigned white = 255 * (255 - alpha);
            // Rounded to the nearest value: c * a / 255 + 255 * (1 - a / 255).
            out[0] = std::uint8_t((in[blue] * alpha + white + 127) / 255);
            out[1] = std::uint8_t((in[1] * alpha + white + 127) / 255);
            out[2] = std::uint8_t((in[2 - blue] * alpha + white + 127) / 255);
        }
    }
}
} // namespace

void flattenBgraOverWhite(const std::uint8_t* bgra, std::size_t bgraStride, Picture& into) {
    flattenOverWhite<0>(bgra, bgraStride, into);
}

void flattenRgbaOverWhite(const std::uint8_t* rgba, std::size_t rgbaStride, Picture& into) {
    flattenOverWhite<2>(rgba, rgbaStride, into);
}

} // namespace vistrel

/*
 * Builds a 256-entry table from the amount for contrast, lightness and darkness, then rewrites
 * every byte of the picture through it, so the arithmetic runs 256 times whatever the picture
 * size. Saturate needs three channels at once, so it tables the scaled difference from grey and
 * walks the pixels instead.
 */
#include "imaging/tone_effects.h"

#include "imaging/pixel_math.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace vistrel {

namespace {

using ChannelMap = std::array<std::uint8_t, 256>;

// Every channel depends on its own old value only, so each effect is one 256-entry table.
void applyChannelMap(Picture& picture, const ChannelMap& map) {
    std::uint8_t* p = picture.data();
    const std::size_t size = picture.byteSize();
    for (std::size_t i = 0; i < size; ++i)
        p[i] = map[p[i]];
}

} // namespace

void contrast(Picture& picture, int amount) {
    ChannelMap map;
    for (int v = 0; v < 256; ++v) {
        // Example: amount 128 gives v = 200 a shift of 73 * 128 / 255 = 36, so 236, and v = 54
        // becomes 18.
        const std::int64_t d = std::int64_t(std::abs(127 - v)) * amount / 255;
        map[v] = pixel::clampChannel(v > 127 ? v + d : v - d);
    }
    applyChannelMap(picture, map);
}

void lightness(Picture& picture, int amount) {
    ChannelMap map;
    for (int v = 0; v < 256; ++v)
        map[v] = pixel::clampChannel(v + std::int64_t(255 - v) * amount / 255);
    applyChannelMap(picture, map);
}

void darkness(Picture& picture, int amount) {
    ChannelMap map;
    for (int v = 0; v < 256; ++v)
        map[v] = pixel::clampChannel(v - std::int64_t(v) * amount / 255);
    applyChannelMap(picture, map);
}

void saturate(Picture& picture, int amount) {
    // ((v - g) * amount) div 255 for every difference v - g in -255..255.
    std::array<std::int64_t, 511> shift;
    for (int difference = -255; difference <= 255; ++difference)
        shift[std::size_t(difference + 255)] = std::int64_t(difference) * amount / 255;

    std::uint8_t* p = picture.data();
    const std::size_t pixels = std::size_t(picture.width()) * std::size_t(picture.height());
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        // Taken before the writes below, as the loop overwrites the channels it is computed from.
        // It lies in 0..255, so p[c] - grey + 255 stays within 0..510.
        const int grey = (p[0] + p[1] + p[2]) / 3;
        for (int c = 0; c < 3; ++c)
            p[c] = pixel::clampChannel(grey + shift[std::size_t(p[c] - grey + 255)]);
    }
}

} // namespace vistrel

/*
 * Makes tiny pictures from listed values or from a hash, and reads pixels back for comparison. The
 * two list-based makers walk one pointer through the whole picture, 3 bytes per pixel, and so need
 * rows that follow each other without padding. The other functions address each pixel by its
 * position.
 */
#include "imaging_test_pictures.h"

#include <stdexcept>

namespace vistrel::test {

Picture greyPicture(int width, int height, std::initializer_list<int> values) {
    // The check protects the walk below: a longer list would write past the pixels and a shorter
    // one would leave some unset.
    if (values.size() != std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("greyPicture: wrong number of values");
    Picture picture(width, height);
    std::uint8_t* p = picture.data();
    for (int value : values) {
        p[0] = p[1] = p[2] = std::uint8_t(value);
        p += 3;
    }
    return picture;
}

Picture colourPicture(int width, int height, std::initializer_list<Bgr> pixels) {
    if (pixels.size() != std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("colourPicture: wrong number of pixels");
    Picture picture(width, height);
    std::uint8_t* p = picture.data();
    for (const Bgr& pixel : pixels) {
        p[0] = pixel[0];
        p[1] = pixel[1];
        p[2] = pixel[2];
        p += 3;
    }
    return picture;
}

Picture patternPicture(int width, int height, std::uint32_t seed) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps, so the result is the same on every platform.
            std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ seed * 83492791u;
            // The shifts bring high bits down, because the channels use only the lowest 24 bits.
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            std::uint8_t* p = picture.at(x, y);
            p[0] = std::uint8_t(h);
            p[1] = std::uint8_t(h >> 8);
            p[2] = std::uint8_t(h >> 16);
        }
    return picture;
}

std::vector<int> greyValues(const Picture& picture) {
    std::vector<int> values;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            values.push_back(picture.at(x, y)[0]);
    return values;
}

Bgr pixelAt(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.at(x, y);
    return {p[0], p[1], p[2]};
}

} // namespace vistrel::test

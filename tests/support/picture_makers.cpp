/*
 * Generates pictures by arithmetic alone and prints them for failure messages. The photo-like
 * maker draws all its randomness from one generator in a fixed sequence: first the boxes, then one
 * noise value per pixel in row order. Adding, removing or moving a draw therefore changes
 * everything after it.
 */
#include "picture_makers.h"

#include <algorithm>

namespace vistrel::test {

Picture makeSolidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Picture picture(width, height);
    picture.fill(blue, green, red);
    return picture;
}

Picture makeGradientPicture(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.at(x, y);
            // Dividing by the last index makes the ramp reach 255: width 5 gives 0, 63, 127, 191,
            // 255. The lower bound of 1 avoids a division by zero for a single column.
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = std::uint8_t((x + y) * 255 / std::max(1, width + height - 2));
        }
    }
    return picture;
}

Picture makePhotoLikePicture(int width, int height, std::uint32_t seed) {
    Picture picture(width, height);
    // The + 1 gives seed 0 a non-zero state; from 0 the shifts and XORs below would produce zeros
    // forever.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // A few rectangles and a disc with hard edges, placed from the seed.
    struct Box {
        int x0, y0, x1, y1;
        std::uint8_t b, g, r;
    };
    Box boxes[6];
    for (Box& box : boxes) {
        const int x = int(next() % unsigned(std::max(1, width)));
        const int y = int(next() % unsigned(std::max(1, height)));
        // A braced list is evaluated left to right, so the colour draws come in the same order
        // with every compiler. A box may reach past the edge, as the pixel loop tests only
        // positions inside the picture.
        box = {x,
               y,
               x + width / 5,
               y + height / 7,
               std::uint8_t(next()),
               std::uint8_t(next()),
               std::uint8_t(next())};
    }
    // 64-bit values keep the squared distances from overflowing. For 200 x 150 the centre is (100,
    // 75) and the radius 37.
    const std::int64_t cx = width / 2, cy = height / 2, radius = std::min(width, height) / 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Smooth base: a sky-like vertical ramp mixed with a horizontal one.
            int b = 40 + 160 * y / std::max(1, height) + 30 * x / std::max(1, width);
            int g = 60 + 100 * x / std::max(1, width) + 50 * y / std::max(1, height);
            int r = 200 - 150 * y / std::max(1, height);
            const std::int64_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < radius * radius) {
                b = 30, g = 90, r = 220;
            }
            // There is no early exit, so a later box covers earlier ones and the disc.
            for (const Box& box : boxes) {
                if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
                    b = box.b, g = box.g, r = box.r;
                }
            }
            // Ranges from -8 to 7 and is shared by the three channels, so it changes brightness
            // more than hue.
            const int noise = int(next() & 15) - 8;
            p[0] = std::uint8_t(std::clamp(b + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(g + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(r + noise, 0, 255));
        }
    }
    return picture;
}

} // namespace vistrel::test

namespace vistrel {

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.width() << "x" << picture.height();
    // A picture of 8 x 8 is still printed in full. The product is taken in 64 bits so that large
    // sizes cannot overflow.
    if (std::int64_t(picture.width()) * picture.height() > 64)
        return;
    for (int y = 0; y < picture.height(); ++y) {
        *out << "\n ";
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t* p = picture.at(x, y);
            *out << " " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        }
    }
}

} // namespace vistrel

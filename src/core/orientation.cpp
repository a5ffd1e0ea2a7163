#include "core/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vistrel {

namespace {

// Where the stored pixel (x, y) goes in a picture of the stored width w and height h.
struct Placement {
    bool swap;   // width and height change places
    bool flipX;  // the target column counts from the right
    bool flipY;  // the target row counts from the bottom
};

Placement placementOf(int orientation) {
    switch (orientation) {
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, true, false};
    case 7: return {true, true, true};
    case 8: return {true, false, true};
    default: return {false, false, false};
    }
}

// Blocks of 64 x 64 pixels keep both the read and the written rows in the cache while a
// picture is turned.
constexpr int kTile = 64;

} // namespace

void applyOrientation(Picture& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.empty())
        return;
    const Placement p = placementOf(orientation);
    const int w = picture.width(), h = picture.height();
    if (!p.swap) {
        // Mirrors and the half turn: rows swap places and/or reverse in place.
        if (p.flipY)
            for (int y = 0; y < h / 2; ++y)
                std::swap_ranges(picture.row(y), picture.row(y) + picture.stride(), picture.row(h - 1 - y));
        if (p.flipX)
            for (int y = 0; y < h; ++y) {
                std::uint8_t* row = picture.row(y);
                for (int a = 0, b = w - 1; a < b; ++a, --b)
                    for (int c = 0; c < 3; ++c)
                        std::swap(row[3 * a + c], row[3 * b + c]);
            }
        return;
    }
    Picture turned(h, w);
    for (int y0 = 0; y0 < h; y0 += kTile)
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int y1 = std::min(h, y0 + kTile), x1 = std::min(w, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* from = picture.at(x0, y);
                // Stored row y becomes column tx; stored column x becomes row ty.
                const int tx = p.flipX ? h - 1 - y : y;
                for (int x = x0; x < x1; ++x, from += 3) {
                    const int ty = p.flipY ? w - 1 - x : x;
                    std::memcpy(turned.at(tx, ty), from, 3);
                }
            }
        }
    picture = std::move(turned);
}

} // namespace vistrel

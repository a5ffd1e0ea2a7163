#include "imaging/trace_effect.h"

#include "imaging/pixel_math.h"

#include <cstdint>
#include <vector>

namespace vistrel {

namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 51;
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels; // 216
constexpr int kGreys = 256 - kCubeSize;                            // 40

int greyLevel(int k) {
    return ((k + 1) * 255 + 20) / 41;
} // round((k + 1) * 255 / 41), k = 0..39

// Tables that turn the nearest-colour search into a few look-ups per pixel. Squared RGB distance
// separates per channel, so the nearest cube colour takes the nearest cube level in each channel;
// for a grey g the distance is a quadratic in g whose minimum lies at the channel mean, so the
// nearest grey is the grey level nearest to (B + G + R) / 3. The answer is the closer of the two.
struct PaletteTables {
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    std::array<std::uint8_t, 256> cubeLevel{};   // level number 0..5 nearest to v
    std::array<std::uint16_t, 256> cubeError{};  // (v - its level)^2
    std::array<std::uint8_t, 766> nearestGrey{}; // grey number 0..39 for the channel sum
    std::array<int, kGreys> greyValue{};

    PaletteTables() {
        for (int r = 0; r < kCubeLevels; ++r)
            for (int g = 0; g < kCubeLevels; ++g)
                for (int b = 0; b < kCubeLevels; ++b)
                    palette[std::size_t(36 * r + 6 * g + b)] = {std::uint8_t(b * kCubeStep),
                                                                std::uint8_t(g * kCubeStep),
                                                                std::uint8_t(r * kCubeStep)};
        for (int k = 0; k < kGreys; ++k) {
            greyValue[std::size_t(k)] = greyLevel(k);
            const auto level = std::uint8_t(greyLevel(k));
            palette[std::size_t(kCubeSize + k)] = {level, level, level};
        }
        for (int v = 0; v < 256; ++v) {
            const int level = (v + kCubeStep / 2) / kCubeStep; // 51 is odd: no ties
            cubeLevel[std::size_t(v)] = std::uint8_t(level);
            const int error = v - level * kCubeStep;
            cubeError[std::size_t(v)] = std::uint16_t(error * error);
        }
        for (int sum = 0; sum <= 765; ++sum) {
            // Minimise 3 g^2 - 2 g sum, the part of the distance that depends on g.
            int best = 0;
            std::int64_t bestCost = 0;
            for (int k = 0; k < kGreys; ++k) {
                const std::int64_t g = greyLevel(k);
                const std::int64_t cost = 3 * g * g - 2 * g * sum;
                if (k == 0 || cost < bestCost) {
                    best = k;
                    bestCost = cost;
                }
            }
            nearestGrey[std::size_t(sum)] = std::uint8_t(best);
        }
    }

    std::uint8_t nearest(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
        const int cubeIndex = 36 * cubeLevel[red] + 6 * cubeLevel[green] + cubeLevel[blue];
        const int cubeDistance = cubeError[red] + cubeError[green] + cubeError[blue];
        const int grey = nearestGrey[std::size_t(blue + green + red)];
        const int g = greyValue[std::size_t(grey)];
        const int greyDistance = (blue - g) * (blue - g) + (green - g) * (green - g) + (red - g) * (red - g);
        // Cube indices are lower than grey indices, so a tie goes to the cube.
        return std::uint8_t(greyDistance < cubeDistance ? kCubeSize + grey : cubeIndex);
    }
};

const PaletteTables& tables() {
    static const PaletteTables instance;
    return instance;
}

// Applies the edge rule over the passes; indices and pixels are reached through row pointers.
class Tracer {
public:
    Tracer(Picture& picture, const std::vector<std::uint8_t>& indices)
        : picture_(picture), indices_(indices.data()), width_(std::size_t(picture.width())) {}

    void forwardPass() {
        const int height = picture_.height();
        const std::size_t lastX = width_ == 2 ? 0 : width_ - 3;
        for (int y = 0; y <= height - 2; ++y) {
            const std::uint8_t* index = indexRow(y);
            const std::uint8_t* indexBelow = indexRow(y + 1);
            std::uint8_t* row = picture_.row(y);
            std::uint8_t* rowBelow = picture_.row(y + 1);
            for (std::size_t x = 0; x <= lastX; ++x) {
                edge(index[x], index[x + 1], row + 3 * x, row + 3 * (x + 1));
                edge(index[x], indexBelow[x], row + 3 * x, rowBelow + 3 * x);
            }
        }
    }

    void backwardPass() {
        const int height = picture_.height();
        const std::size_t firstX = width_ == 2 ? 1 : 2;
        for (int y = height - 1; y >= 1; --y) {
            const std::uint8_t* index = indexRow(y);
            const std::uint8_t* indexAbove = indexRow(y - 1);
            std::uint8_t* row = picture_.row(y);
            std::uint8_t* rowAbove = picture_.row(y - 1);
            for (std::size_t x = width_ - 1; x >= firstX; --x) {
                edge(index[x], index[x - 1], row + 3 * x, row + 3 * (x - 1));
                edge(index[x], indexAbove[x], row + 3 * x, rowAbove + 3 * x);
            }
        }
    }

private:
    const std::uint8_t* indexRow(int y) const { return indices_ + std::size_t(y) * width_; }

    // P has index i, its neighbour Q index j.
    void edge(std::uint8_t i, std::uint8_t j, std::uint8_t* p, std::uint8_t* q) {
        if (i == j)
            return;
        if (!seen_) {
            traceIndex_ = j;
            seen_ = true;
            pixel::markBlack(p);
        } else if (i != traceIndex_) {
            pixel::markBlack(p);
        } else {
            pixel::markBlack(q);
        }
    }

    Picture& picture_;
    const std::uint8_t* indices_;
    std::size_t width_;
    bool seen_ = false;
    std::uint8_t traceIndex_ = 0;
};

} // namespace

const std::array<std::array<std::uint8_t, 3>, 256>& tracePalette() {
    return tables().palette;
}

std::uint8_t nearestTracePaletteIndex(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return tables().nearest(blue, green, red);
}

void trace(Picture& picture, int intensity) {
    const int width = picture.width();
    const int height = picture.height();
    if (width < 2 || height < 2 || intensity < 1)
        return;
    const PaletteTables& palette = tables();
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height));
    const std::uint8_t* p = picture.data();
    for (std::size_t i = 0; i < indices.size(); ++i, p += 3)
        indices[i] = palette.nearest(p[0], p[1], p[2]);

    // Round one is the forward pass; every later round is the forward pass again and the
    // backward pass. Once the first edge has fixed c, a forward pass marks the same pixels every
    // time (its first edge too: there i differs from c = j), so a repeated forward pass adds no
    // mark, and the backward pass, with the same c, marks the same pixels in every round. Any
    // intensity of 2 or more is therefore one forward and one backward pass.
    Tracer tracer(picture, indices);
    tracer.forwardPass();
    if (intensity >= 2)
        tracer.backwardPass();
}

} // namespace vistrel

/*
 * Scatters pixels by copying from random nearby positions, using a generator whose state outlives
 * the calls. Single draws and whole spray runs both load that shared state, advance a local
 * Generator and store it back, so calls made one after another continue a single sequence.
 */
#include "imaging/spray_random.h"

#include "imaging/pixel_math.h"

#include <atomic>
#include <cstdint>

namespace vistrel {

namespace {

std::atomic<std::uint32_t> generatorState{0};

struct Generator {
    std::uint32_t state;
    std::uint32_t draw(std::uint32_t range) {
        state = state * 134775813u + 1u;
        // The high half of the product scales the state into the range: state 2^31 with range 10
        // gives 5.
        return std::uint32_t((std::uint64_t(state) * range) >> 32);
    }
};

} // namespace

std::uint32_t sprayRandom(std::uint32_t range) {
    Generator generator{generatorState.load()};
    const std::uint32_t value = generator.draw(range);
    generatorState.store(generator.state);
    return value;
}

std::uint32_t sprayGeneratorState() {
    return generatorState.load();
}

void setSprayGeneratorState(std::uint32_t state) {
    generatorState.store(state);
}

void spray(Picture& picture, int spread) {
    const int width = picture.width();
    const int height = picture.height();
    if (picture.empty())
        return;
    const std::uint32_t range = spread > 0 ? std::uint32_t(spread) : 0u;
    Generator generator{generatorState.load()};
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // r < range < 2^31, so 2r fits the 32-bit range of a draw.
            const std::uint32_t r = generator.draw(range);
            const std::uint32_t t = generator.draw(2 * r);
            const std::uint32_t u = generator.draw(2 * r);
            // With r = 3, t is 0..5, so the offset runs from -2 to 3; signed 64-bit sums let
            // positions left of the picture show up as negative.
            const std::int64_t cx = std::int64_t(x) + r - t;
            const std::int64_t cy = std::int64_t(y) + r - u;
            if (cx >= 0 && cx < width && cy >= 0 && cy < height && (cx != x || cy != y))
                pixel::copyPixel(picture.at(x, y), picture.at(int(cx), int(cy)));
        }
    }
    generatorState.store(generator.state);
}

} // namespace vistrel

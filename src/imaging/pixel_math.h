#pragma once
// Small arithmetic helpers shared by the effect and resize files (internal to the imaging library).
#include <cstdint>

namespace vistrel::pixel {

inline std::uint8_t clampChannel(std::int64_t value) {
    return value < 0 ? std::uint8_t(0) : value > 255 ? std::uint8_t(255) : std::uint8_t(value);
}

// The integer nearest to x, ties going to the even integer, for |x| below 2^51. Adding and
// removing 1.5 * 2^52 makes the processor round in its default mode (to nearest, ties to even)
// without a library call, which keeps per-pixel rounding cheap.
inline double roundHalfEven(double x) {
    constexpr double kMagic = 6755399441055744.0;
    return (x + kMagic) - kMagic;
}

// nearest(numerator / denominator) for a non-negative numerator and a positive denominator,
// ties to even, in exact integer arithmetic.
inline std::int64_t nearestRatio(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

inline void copyPixel(std::uint8_t* to, const std::uint8_t* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

inline void markBlack(std::uint8_t* pixel) {
    pixel[0] = 0;
    pixel[1] = 0;
    pixel[2] = 0;
}

} // namespace vistrel::pixel

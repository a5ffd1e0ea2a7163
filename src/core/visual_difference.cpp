#include "visual_difference.h"

#include "core/error.h"
#include "core/probe_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vistrel {

namespace {
// Bytes summed into one 32-bit partial sum: 32768 x 255^2 < 2^31. The inner loop has no
// carried dependency but the sum, which the compiler turns into wide multiply-adds.
constexpr std::size_t kChunk = 32768;

std::int32_t chunkSum(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t d = std::int32_t(a[i]) - std::int32_t(b[i]);
        sum += d * d;
    }
    return sum;
}
} // namespace

double visualDifference(const Picture& a, const Picture& b) {
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height())
        throw Error(probe_texts::kCannotCompareBitmaps);
    // Rows are tightly packed, so both pictures are one run of bytes in the same layout.
    const std::size_t total = a.byteSize();
    const std::uint8_t* pa = a.data();
    const std::uint8_t* pb = b.data();
    std::uint64_t sum = 0;
    for (std::size_t done = 0; done < total; done += kChunk)
        sum += std::uint64_t(chunkSum(pa + done, pb + done, std::min(kChunk, total - done)));
    return std::sqrt(double(sum) / (double(a.width()) * double(a.height())));
}

} // namespace vistrel

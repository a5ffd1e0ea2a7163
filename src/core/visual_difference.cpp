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

// The sum over a run of bytes at the same place in both pictures.
std::uint64_t runSum(const std::uint8_t* a, const std::uint8_t* b, std::size_t total) {
    std::uint64_t sum = 0;
    for (std::size_t done = 0; done < total; done += kChunk)
        sum += std::uint64_t(chunkSum(a + done, b + done, std::min(kChunk, total - done)));
    return sum;
}

void checkComparable(const Picture& a, const Picture& b) {
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height())
        throw Error(probe_texts::kCannotCompareBitmaps);
}

double figure(std::uint64_t sum, const Picture& a) {
    return std::sqrt(double(sum) / (double(a.width()) * double(a.height())));
}

} // namespace

double visualDifference(const Picture& a, const Picture& b) {
    checkComparable(a, b);
    // Rows are tightly packed, so both pictures are one run of bytes in the same layout.
    return figure(runSum(a.data(), b.data(), a.byteSize()), a);
}

DifferenceFollower::DifferenceFollower(const Picture& a, const Picture& b) : a_(a), b_(b) {
    checkComparable(a, b);
}

void DifferenceFollower::advance(int rowsOfB) {
    const int rows = std::min(rowsOfB, b_.height());
    if (rows <= rowsDone_)
        return;
    const std::size_t count = std::size_t(rows - rowsDone_) * a_.stride();
    sum_ += runSum(a_.row(rowsDone_), b_.row(rowsDone_), count);
    rowsDone_ = rows;
}

void StripDifference::add(int firstRow, int endRow) {
    if (a_.empty() || a_.width() != b_.width() || a_.height() != b_.height() || firstRow >= endRow)
        return;
    const std::size_t count = std::size_t(endRow - firstRow) * a_.stride();
    sum_.fetch_add(runSum(a_.row(firstRow), b_.row(firstRow), count), std::memory_order_relaxed);
    rows_.fetch_add(endRow - firstRow, std::memory_order_relaxed);
}

double StripDifference::finish() const {
    checkComparable(a_, b_);
    if (rows_.load(std::memory_order_relaxed) != b_.height())
        return visualDifference(a_, b_);
    return figure(sum_.load(std::memory_order_relaxed), a_);
}

double DifferenceFollower::finish() {
    advance(b_.height());
    return figure(sum_, a_);
}

} // namespace vistrel

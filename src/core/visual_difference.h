#pragma once
// The visual difference of two pictures: the root mean square, over the pixels, of the
// per-pixel colour distance.
#include "core/picture.h"

#include <atomic>
#include <cstdint>

namespace vistrel {

// sqrt(S / (width x height)) where S is the 64-bit sum over every pixel and channel of the
// squared channel difference. 0 for identical pictures, about 441.67 for black against white.
// Throws Error("Cannot compare bitmaps") when either picture is empty or the sizes differ.
double visualDifference(const Picture& a, const Picture& b);

// The same figure summed while b is still being written top to bottom (by a decoder on the
// caller's thread): after each batch of rows the caller reports how many rows of b are there,
// and those rows are added while they are still in the processor's cache. The sum is of whole
// numbers, so the figure equals visualDifference(a, b) exactly. Throws like visualDifference.
class DifferenceFollower {
public:
    DifferenceFollower(const Picture& a, const Picture& b);

    // Adds the rows the first `rowsOfB` rows of b bring.
    void advance(int rowsOfB);
    // Adds the rest (b must be complete) and gives the figure.
    double finish();

private:
    const Picture& a_;
    const Picture& b_;
    int rowsDone_ = 0;
    std::uint64_t sum_ = 0;
};

// The same figure summed while b is written in strips by several threads in any order: each
// adds the rows it finished, while they are in its cache. The sum is of whole numbers, so the
// figure equals visualDifference(a, b) exactly. b may get its size only after construction.
class StripDifference {
public:
    StripDifference(const Picture& a, const Picture& b) : a_(a), b_(b) {}

    // Adds rows [firstRow, endRow) of b, which are complete; any thread, each row once.
    void add(int firstRow, int endRow);
    // The figure once every row was added (measured whole should rows be missing); throws like
    // visualDifference.
    double finish() const;

private:
    const Picture& a_;
    const Picture& b_;
    std::atomic<std::uint64_t> sum_{0};
    std::atomic<std::int64_t> rows_{0};
};

} // namespace vistrel

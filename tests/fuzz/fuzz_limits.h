#pragma once
// The limits the picture fuzzers decode under. The brief run of every test keeps pictures to one
// megapixel so that each input is fast; the longer run (VISTREL_FUZZ_LONG) lets them grow to
// 64 megapixels, so that inputs which are slow only at real sizes show up. The memory budget
// stays below the fuzzer's own allocation limit, so a refusal, not an allocation, ends a claim
// that is too large.
#include "core/decode_limit.h"

#include <cstdint>
#include <cstdlib>

namespace vistrel::fuzz {

inline DecodeLimits decodeLimits() {
    static const std::int64_t maxPixels = [] {
        const char* text = std::getenv("VISTREL_FUZZ_MAX_PIXELS");
        const long long value = text ? std::atoll(text) : 0;
        return value > 0 ? std::int64_t(value) : std::int64_t(1) << 20;
    }();
    DecodeLimits limits;
    limits.maxPixels = maxPixels;
    limits.memoryBudget = std::int64_t(512) << 20;
    return limits;
}

} // namespace vistrel::fuzz

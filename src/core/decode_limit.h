#pragma once
// The checks every decoder runs on a header's claims before it allocates anything: the picture
// size itself, whether the file holds enough data to fill a picture of that size, and whether
// the memory decoding needs fits the machine. Every refusal reads "Picture too large: W x H
// pixels ..." whatever the format.
#include "core/picture.h"

#include <cstdint>
#include <string>

namespace vistrel {

// The ceiling on what one load may allocate, in MiB, unless the program sets another.
inline constexpr int kDefaultMaxDecodeMiB = 1024;

// Sets the ceiling for every later load of this process (the desktop program passes its
// "maxdecodemb" setting); values below 64 MiB are taken as 64.
void setDecodeMemoryCeiling(std::int64_t mib);

// The bytes one decode may hold at once, everything the load allocates (the picture, the
// libraries' working buffers, their decoders and threads): the ceiling above, and no more than a
// quarter of the machine's memory (or of the memory limit this process runs under, when that is
// smaller, but at least 256 MiB).
std::int64_t decodeMemoryBudget();

// What a decoder may take on. Callers with tighter needs (a fuzzer, a thumbnailer, a test) pass
// their own values.
struct DecodeLimits {
    std::int64_t maxPixels = Picture::kMaxPixels;
    std::int64_t memoryBudget = decodeMemoryBudget();
};

// Throws Error when a width x height picture cannot be held (Picture::checkSize) or has more
// than maxPixels pixels.
void checkDecodeSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels);

// Any claim up to this many pixels is taken whatever the file's size: a picture this small costs
// a few megabytes, so a tiny hand-made file may describe it.
inline constexpr std::int64_t kPixelsAlwaysPlausible = std::int64_t(1) << 20;

// Throws Error when dataBytes of the file's coded picture data (what each format counts: entropy-
// coded segments, image chunk payloads, the extents of the coded items; never metadata or
// padding) cannot fill a width x height picture: when the picture
// has more than kPixelsAlwaysPlausible pixels and more than maxPixelsPerByte for every byte.
// Each decoder passes the most its format reaches (see the figures beside each caller).
void checkDataFillsPicture(std::int64_t width, std::int64_t height, std::int64_t dataBytes,
                           std::int64_t maxPixelsPerByte);

// Throws Error when decoding a width x height picture needs more than budget bytes.
void checkDecodeMemory(std::int64_t width, std::int64_t height, std::int64_t bytesNeeded,
                       std::int64_t budget);

// The refusal all three checks give: "Picture too large: W x H pixels" and the reason.
[[noreturn]] void refuseTooLarge(std::int64_t width, std::int64_t height, const std::string& reason);

} // namespace vistrel

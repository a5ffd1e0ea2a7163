/*
 * Turns the size and memory a picture claims into either silence or a thrown Error. The memory
 * budget is the smaller of two figures: a share of the machine's or control group's memory, worked
 * out once per process, and a ceiling kept in an atomic that may change between calls. The three
 * checks are independent and share one refusal, refuseTooLarge; the size check belongs first,
 * because the data check multiplies width by height again without testing them.
 */
#include "decode_limit.h"

#include "core/error.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace vistrel {

namespace {

constexpr std::int64_t kMiB = std::int64_t(1) << 20;

std::int64_t physicalMemory() {
#if defined(Q_OS_UNIX) && defined(_SC_PHYS_PAGES)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // One factor is widened first: where long has 32 bits, 1048576 pages of 4096 bytes would
    // overflow it.
    if (pages > 0 && pageSize > 0)
        return std::int64_t(pages) * pageSize;
#elif defined(Q_OS_WIN)
    MEMORYSTATUSEX status{};
    // Windows requires the structure's size to be filled in before the call, which fails
    // otherwise.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        return std::int64_t(status.ullTotalPhys);
#endif
    return std::int64_t(4096) * kMiB; // unknown: assume a modest machine
}

// The memory limit of the control group this process runs in (a container, a systemd slice),
// or 0 when there is none or it cannot be read.
std::int64_t groupMemoryLimit() {
#if defined(Q_OS_LINUX)
    for (const char* file : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        std::ifstream in(file);
        std::string text;
        // A group without a limit reads "max" here, which the digits test rejects, so the next
        // path is tried.
        if (in >> text && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
            try {
                return std::stoll(text);
            } catch (...) {
                // larger than any machine: no limit
            }
        }
    }
#endif
    return 0;
}

// Rounds up, so a need one byte over a 256 MiB budget reads "257 MiB, at most 256 MiB" and not two
// equal figures.
std::string mib(std::int64_t bytes) {
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

std::atomic<std::int64_t>& decodeCeiling() {
    static std::atomic<std::int64_t> ceiling{kDefaultMaxDecodeMiB * kMiB};
    return ceiling;
}

} // namespace

void setDecodeMemoryCeiling(std::int64_t mib) {
    // Clamped before multiplying: at most 2^30 MiB times 2^20 is 2^50 bytes, far from overflow.
    decodeCeiling().store(std::clamp<std::int64_t>(mib, 64, std::int64_t(1) << 30) * kMiB,
                          std::memory_order_relaxed);
}

std::int64_t decodeMemoryBudget() {
    // Measured on the first call and kept; a group limit changed later goes unnoticed, while the
    // ceiling is read anew each time.
    static const std::int64_t machine = [] {
        std::int64_t memory = physicalMemory();
        const std::int64_t group = groupMemoryLimit();
        if (group > 0)
            memory = std::min(memory, group);
        // A 512 MiB group gives 128 MiB, raised to 256 MiB; a lower ceiling can still bring the
        // result below that.
        return std::max(memory / 4, 256 * kMiB);
    }();
    return std::min(machine, decodeCeiling().load(std::memory_order_relaxed));
}

void refuseTooLarge(std::int64_t width, std::int64_t height, const std::string& reason) {
    throw Error("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels (" +
                reason + ")");
}

void checkDecodeSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
    Picture::checkSize(width, height);
    if (width * height > maxPixels)
        refuseTooLarge(width, height, "at most " + std::to_string(maxPixels) + " pixels here");
}

void checkDataFillsPicture(std::int64_t width, std::int64_t height, std::int64_t dataBytes,
                           std::int64_t maxPixelsPerByte) {
    const std::int64_t pixels = width * height;
    // With 1000 pixels per byte, 2000 x 1000 pixels need at least 2000 bytes of data, while 1024 x
    // 1024 pass with none.
    if (pixels <= kPixelsAlwaysPlausible)
        return;
    // Pixels / bytes > ratio, without overflow: both sides stay far below 2^63.
    if (pixels > std::max<std::int64_t>(dataBytes, 0) * maxPixelsPerByte)
        refuseTooLarge(width, height,
                       std::to_string(std::max<std::int64_t>(dataBytes, 0)) + " bytes of picture data cannot hold that many");
}

void checkDecodeMemory(std::int64_t width, std::int64_t height, std::int64_t bytesNeeded,
                       std::int64_t budget) {
    if (bytesNeeded > budget)
        refuseTooLarge(width, height,
                       "decoding needs " + mib(bytesNeeded) + ", at most " + mib(budget) + " here");
}

} // namespace vistrel

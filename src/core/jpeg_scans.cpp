#include "jpeg_scans.h"

#include <cstring>

namespace vistrel {

JpegScanWalk walkJpegScans(ByteView bytes, int stopAfter) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    JpegScanWalk walk;
    std::size_t at = 2; // after the start-of-image marker
    while (at < size && walk.scans <= stopAfter) {
        if (data[at] != 0xFF) {
            ++at; // stray bytes between segments: the library skips them too
            continue;
        }
        while (at < size && data[at] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            break;
        const int marker = data[at++];
        if (marker == 0xD9)
            break; // end of image
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a length
        if (size - at < 2)
            break;
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        if (length < 2)
            break; // the library refuses the file
        at += length;
        if (marker != 0xDA)
            continue;
        ++walk.scans;
        if (at >= size)
            break;
        const std::size_t scanStart = at;
        // Entropy-coded data: 0xFF 0x00 is a stuffed data byte and 0xFF 0xD0..D7 a restart
        // marker; any other marker ends the scan.
        while (at < size) {
            const void* ff = std::memchr(data + at, 0xFF, size - at);
            if (!ff) {
                at = size;
                break;
            }
            at = std::size_t(static_cast<const std::uint8_t*>(ff) - data);
            std::size_t next = at + 1;
            while (next < size && data[next] == 0xFF)
                ++next;
            if (next >= size) {
                at = size;
                break;
            }
            if (data[next] == 0x00 || (data[next] >= 0xD0 && data[next] <= 0xD7)) {
                at = next + 1;
                continue;
            }
            at = next - 1; // the 0xFF right before the marker
            break;
        }
        walk.entropyBytes += std::int64_t(at - scanStart);
    }
    return walk;
}

} // namespace vistrel

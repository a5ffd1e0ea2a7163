#pragma once
// A walk over a JPEG file's marker segments that finds its scans without decoding them.
#include "core/bytes.h"

#include <cstdint>

namespace vistrel {

struct JpegScanWalk {
    int scans = 0;                 // start-of-scan markers seen
    std::int64_t entropyBytes = 0; // bytes of entropy-coded data after them (restart markers included)
};

// Walks the segments after the start-of-image marker, skipping each scan's entropy-coded data
// up to the next marker that is not a restart marker. Stops at the end-of-image marker, at the
// end of the data, or once more than stopAfter scans were seen. Metadata, tables and padding
// never count as entropy-coded data, so only the bytes that describe pixels are counted.
JpegScanWalk walkJpegScans(ByteView bytes, int stopAfter);

} // namespace vistrel

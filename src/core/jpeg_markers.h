#pragma once
// Our own walk over the segments in front of a JPEG file's first scan: the frame size and the
// metadata segments outputs carry over, read in one pass with a bound on what is kept, before
// the library sees the file. The library's own marker saving appends each segment by walking
// the list of those it saved, so a file of many small segments costs it quadratic time.
#include "core/bytes.h"
#include "core/photo_metadata.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace vistrel {

// What the walk keeps at most: real files carry a handful of APPn and COM segments (an EXIF
// block, one or two XMP packets, a profile of up to a few dozen chunks, a comment or two).
struct JpegMarkerLimits {
    std::size_t maxSegments = 1024;                 // APPn and COM segments kept
    std::size_t maxBytes = std::size_t(64) << 20;   // their payloads in all
};

struct JpegHeader {
    // The frame's width and height, when a start-of-frame segment came before the first scan.
    std::optional<std::pair<int, int>> size;
    // The first "Exif" APP1 block, the other APP1 payloads, the ICC profile joined from its APP2
    // chunks (only when every chunk of 1..N is there once, as the library's own reader wants
    // it) and the comments, in file order.
    PhotoMetadata metadata;
    // APPn and COM segments left out because the limits were reached.
    std::size_t segmentsLeftOut = 0;
};

// Walks the segments after the start-of-image marker up to the first start-of-scan or
// end-of-image marker or the end of the data, in time linear in the file's size. Anything that
// is no JPEG file gives an empty header.
JpegHeader readJpegHeader(ByteView bytes, const JpegMarkerLimits& limits = {});

} // namespace vistrel

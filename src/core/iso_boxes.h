#pragma once
// The picture sizes an ISO base media file (HEIF, AVIF) claims, read from its boxes
// (media_items.h) before a library parses it, so a huge claim gets the same refusal as in every
// other format. Every size and offset is checked against the bytes given.
#include "core/bytes.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vistrel {

// The largest picture size any image size property ("ispe") of the file claims (the primary
// picture's, its alpha plane's, a grid's tiles'); {0, 0} when the file holds none. A side
// beyond Picture::kMaxSide is returned at once, whatever else the file claims.
std::pair<std::int64_t, std::int64_t> largestClaimedSize(ByteView file);

// The largest picture size the HEVC parameter sets of the file's decoder configurations
// ("hvcC", each tile's and the alpha plane's) claim: what the HEVC decoder allocates, whatever
// the image size properties say. {0, 0} when the file holds none that can be read.
std::pair<std::int64_t, std::int64_t> largestHevcSize(ByteView file);

// What the file's derived pictures (grids and overlays, which a library puts together on a
// canvas of the size their description gives) claim: the largest canvas. `readable` is false
// when a description does not lie whole inside the file (a library would read past it and take
// what follows for the size).
struct CanvasClaim {
    bool any = false;
    bool readable = true;
    std::int64_t width = 0;
    std::int64_t height = 0;
};
CanvasClaim derivedCanvasClaim(ByteView file);

} // namespace vistrel

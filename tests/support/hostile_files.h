#pragma once
// Crafted files of the kinds that once cost gigabytes or tens of seconds although they are a few
// kilobytes: floods of JPEG segments, AVIF grids of many tiles, size claims behind padding. The
// command-line and the editor's cost tests open each of them.
#include "core/bytes.h"

#include <vector>

namespace vistrel::test {

struct HostileFile {
    const char* name;
    const char* fileName;
    Bytes bytes;
    bool loads; // a picture comes of it (else the load is refused with an error)
};

std::vector<HostileFile> floodsAndGrids();

} // namespace vistrel::test

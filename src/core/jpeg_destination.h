#pragma once
// libjpeg's output into a byte vector: the library writes into the vector's current size first
// (callers size it to a guess, or keep its capacity from an earlier call), the vector is doubled
// when full, and cut to the written length at the end, so a vector kept between calls is
// written in place. One state per compress object; include after jpeglib.h.
#include "core/bytes.h"

#include <cstdio>

#include <jpeglib.h>

namespace vistrel {

struct JpegVectorDestination {
    jpeg_destination_mgr pub; // first: the library's cinfo->dest points here
    Bytes* out = nullptr;
};

// Fills `dest` to write into `out`; set cinfo->dest = &dest.pub before jpeg_start_compress.
void attachVectorDestination(JpegVectorDestination& dest, Bytes& out);

} // namespace vistrel

/*
 * Three libjpeg callbacks share one vector through cinfo->dest: one offers its bytes, one enlarges
 * it, one trims it. Until the trim has run, the vector's size counts space offered, not bytes
 * written.
 */
#include "core/jpeg_destination.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <jerror.h>

namespace vistrel {

namespace {

void startVector(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegVectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean growVector(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegVectorDestination*>(cinfo->dest);
    Bytes& out = *dest->out;
    const std::size_t used = out.size(); // the library only calls this once the buffer is full
    bool grown = true;
    try {
        // At least 4096 bytes: 1000 used bytes grow to 4096, leaving 3096 free, while 4096 grow to
        // 8192.
        out.resize(std::max<std::size_t>(used * 2, 4096));
    } catch (const std::exception&) {
        grown = false; // leave the handler before jumping out of the library
    }
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    // The resize may have moved the storage, so the write position is taken afresh.
    dest->pub.next_output_byte = out.data() + used;
    dest->pub.free_in_buffer = out.size() - used;
    return TRUE;
}

void finishVector(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegVectorDestination*>(cinfo->dest);
    // With 8192 bytes offered and 3000 still free, 5192 remain.
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

} // namespace

void attachVectorDestination(JpegVectorDestination& dest, Bytes& out) {
    std::memset(&dest.pub, 0, sizeof dest.pub);
    dest.out = &out;
    dest.pub.init_destination = startVector;
    dest.pub.empty_output_buffer = growVector;
    dest.pub.term_destination = finishVector;
}

} // namespace vistrel

#pragma once
// libjpeg-turbo's own baseline encode of a picture, with the settings the editor's encoder
// uses (BGR rows in, library defaults, floating-point DCT, baseline quantizers), for comparing
// our results and speed with the library alone.
#include "core/picture.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace vistrel::test {

// The JPEG's byte count at the quality (below 1 encodes as 1).
inline unsigned long referenceJpegSize(const Picture& picture, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return size;
}

} // namespace vistrel::test

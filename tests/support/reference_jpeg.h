#pragma once
// libjpeg-turbo's own encode and decode of a picture, with the settings the program's codec
// uses (BGR rows, library defaults, floating-point DCT, baseline quantizers; decoding with
// fancy upsampling and block smoothing), for comparing our results and speed with the library
// alone.
#include "core/bytes.h"
#include "core/picture.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>

namespace vistrel::test {

// A JPEG file in the library's own buffer (from malloc).
struct ReferenceJpeg {
    std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, std::free};
    unsigned long size = 0;
};

// Encodes width x height BGR rows, `stride` bytes apart, at the quality (below 1 encodes as 1).
inline ReferenceJpeg referenceEncode(const std::uint8_t* rows, int width, int height, std::size_t stride,
                                     int quality, bool progressive = false) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    ReferenceJpeg jpeg;
    jpeg.data.reset(buffer);
    jpeg.size = size;
    return jpeg;
}

inline ReferenceJpeg referenceEncode(const Picture& picture, int quality, bool progressive = false) {
    return referenceEncode(picture.data(), picture.width(), picture.height(), picture.stride(), quality,
                           progressive);
}

// The JPEG's byte count at the quality, baseline.
inline unsigned long referenceJpegSize(const Picture& picture, int quality) {
    return referenceEncode(picture, quality).size;
}

// Decodes a JPEG file into a 24-bit picture.
inline Picture referenceDecode(const unsigned char* data, unsigned long size) {
    jpeg_decompress_struct dinfo{};
    jpeg_error_mgr error{};
    dinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&dinfo);
    jpeg_mem_src(&dinfo, data, size);
    jpeg_read_header(&dinfo, TRUE);
    dinfo.out_color_space = JCS_EXT_BGR;
    dinfo.dct_method = JDCT_FLOAT;
    dinfo.do_fancy_upsampling = TRUE;
    dinfo.do_block_smoothing = TRUE;
    jpeg_start_decompress(&dinfo);
    Picture picture(int(dinfo.output_width), int(dinfo.output_height));
    while (dinfo.output_scanline < dinfo.output_height) {
        JSAMPROW row = picture.row(int(dinfo.output_scanline));
        jpeg_read_scanlines(&dinfo, &row, 1);
    }
    jpeg_finish_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    return picture;
}

inline Picture referenceDecode(ByteView bytes) {
    return referenceDecode(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

} // namespace vistrel::test

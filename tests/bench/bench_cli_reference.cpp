// The yardstick for `vistrel-cli probe`: the same work done by one plain process that uses
// libjpeg alone. It reads the file, decodes it, encodes it as the probe does (float DCT,
// progressive, quality 74), decodes that output and prints the size and the root mean square
// difference. Decoding uses the settings of our codec (float DCT, fancy upsampling, block
// smoothing, BGR output), so the two differ only in what vistrel-cli adds around the library.
// Built with the benchmarks only; bench_cli runs it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // BGR, rows packed
};

Image decode(const unsigned char* data, std::size_t size) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error); // errors end the process
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    jpeg_start_decompress(&cinfo);
    Image image;
    image.width = int(cinfo.output_width);
    image.height = int(cinfo.output_height);
    image.pixels.resize(std::size_t(image.width) * 3 * std::size_t(image.height));
    const std::size_t stride = std::size_t(image.width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const int count = int(std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = image.pixels.data() + (cinfo.output_scanline + JDIMENSION(i)) * stride;
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

std::vector<unsigned char> encode(const Image& image) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 74, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(image.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        const int count = int(std::min<JDIMENSION>(16, cinfo.image_height - cinfo.next_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<unsigned char*>(image.pixels.data()) +
                      (cinfo.next_scanline + JDIMENSION(i)) * stride;
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

double rmsDifference(const Image& a, const Image& b) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = int(a.pixels[i]) - int(b.pixels[i]);
        sum += std::uint64_t(d * d);
    }
    return std::sqrt(double(sum) / (double(a.width) * double(a.height)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_cli_reference IN.jpg\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<unsigned char> source;
    unsigned char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        source.insert(source.end(), chunk, chunk + got);
    std::fclose(file);

    const Image working = decode(source.data(), source.size());
    const std::vector<unsigned char> jpeg = encode(working);
    const Image output = decode(jpeg.data(), jpeg.size());
    std::printf("size: %dx%d\ninput: %zu\noutput: %zu\nbytes: %zu\ndifference: %.2f\n", working.width,
                working.height, source.size() / 1024, jpeg.size() / 1024, jpeg.size(),
                rmsDifference(working, output) / 441.67 * 100);
    return 0;
}

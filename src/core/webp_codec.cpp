#include "core/webp_codec.h"

#include "core/alpha_flatten.h"
#include "core/error.h"
#include "core/exif_payload.h"

#include "core/jpeg_codec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>

#include <memory>
#include <new>
#include <string>

namespace vistrel {

namespace {

[[noreturn]] void throwWebpError(const char* reason) {
    throw Error(std::string("WebP error: ") + reason);
}

const char* statusText(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "the file is damaged or is no WebP file";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "the file uses a feature that is not supported";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the file is truncated";
    default:
        return "the file cannot be decoded";
    }
}

// The most pixels a byte of file may describe. Lossy data codes the modes of every 16 x 16 block
// with fixed probabilities, at least about 3.5 bits a block, so no lossy file holds more than
// about 585 pixels a byte; libwebp reaches 565 on a picture of one colour. Lossless data has no
// such floor (a code of one symbol costs nothing a pixel): libwebp writes 16383 x 16383 pixels of
// one colour at 26000 pixels a byte, while photographs take a few bytes a pixel and drawings and
// screenshots stay below a few hundred pixels a byte. The figure here loads every picture but
// large ones of nearly one colour, and holds a file of 2 KB to 16 megapixels.
constexpr std::int64_t kMaxLossyPixelsPerByte = 1024;
constexpr std::int64_t kMaxLosslessPixelsPerByte = 8192;

std::uint32_t readLittle32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The bytes of the file's chunks that hold coded pixels (lossy or lossless frame data, the alpha
// plane), as far as the file holds them: metadata, unknown chunks and padding count nothing.
std::int64_t codedPictureBytes(ByteView bytes) {
    std::int64_t coded = 0;
    std::size_t at = 12; // "RIFF", its size, "WEBP"
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + at;
        const std::size_t left = bytes.size() - at - 8;
        const std::size_t size = std::min<std::size_t>(readLittle32(header + 4), left);
        if (std::memcmp(header, "VP8 ", 4) == 0 || std::memcmp(header, "VP8L", 4) == 0 ||
            std::memcmp(header, "ALPH", 4) == 0)
            coded += std::int64_t(size);
        at += 8 + size + (size & 1);
    }
    return coded;
}

// A lossless file is decoded whole into 32-bit pixels before it is converted, and the alpha plane
// of a lossy one is decoded whole too; our own blue-green-red-alpha copy of a transparent picture
// adds four bytes a pixel. Lossy colour data is converted a few rows at a time.
std::int64_t decodeMemory(const WebPBitstreamFeatures& features) {
    const std::int64_t pixels = std::int64_t(features.width) * features.height;
    std::int64_t bytes = pixels * 3;
    if (features.format == 2)
        bytes += pixels * 4;
    if (features.has_alpha)
        bytes += pixels * 5;
    else if (features.format == 2)
        bytes += pixels * 4; // decoded with alpha all the same (see decodeWebp)
    return bytes + std::int64_t(features.width) * 64; // row caches
}

void readMetadata(ByteView bytes, PhotoMetadata& metadata) {
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux)
        return;
    const std::uint32_t flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
    WebPChunkIterator chunk;
    if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        metadata.icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if ((flags & EXIF_FLAG) && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        metadata.exif = tiffOfExifPayload(ByteView(chunk.chunk.bytes, chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
}

const char* encodeErrorText(WebPEncodingError error) {
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "the picture is too large for WebP (at most 16383 x 16383 pixels)";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "the picture is too large for WebP's partitions";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return "the file would be larger than 4 GiB";
    default:
        return "the picture cannot be encoded";
    }
}

int appendToBytes(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    auto* out = static_cast<Bytes*>(picture->custom_ptr);
    out->insert(out->end(), data, data + size);
    return 1;
}

int checkCancel(int, const WebPPicture* picture) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(picture->user_data);
    return cancel && cancel->load(std::memory_order_relaxed) ? 0 : 1;
}

struct PictureFree {
    WebPPicture* picture;
    ~PictureFree() { WebPPictureFree(picture); }
};

// The file with the profile's and the block's chunks, as the container library lays them out
// (an extended header first, the chunks in their defined order).
void addMetadataChunks(Bytes& out, const PhotoMetadata& metadata) {
    WebPMux* mux = WebPMuxNew();
    if (!mux)
        throw std::bad_alloc();
    struct MuxFree {
        WebPMux* mux;
        ~MuxFree() { WebPMuxDelete(mux); }
    } freeMux{mux};
    const WebPData image{out.data(), out.size()};
    WebPMuxError error = WebPMuxSetImage(mux, &image, 1);
    if (error == WEBP_MUX_OK && !metadata.icc.empty()) {
        const WebPData icc{metadata.icc.data(), metadata.icc.size()};
        error = WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    }
    if (error == WEBP_MUX_OK && !metadata.exif.empty()) {
        const WebPData exif{metadata.exif.data(), metadata.exif.size()};
        error = WebPMuxSetChunk(mux, "EXIF", &exif, 1);
    }
    WebPData assembled{};
    if (error == WEBP_MUX_OK)
        error = WebPMuxAssemble(mux, &assembled);
    if (error != WEBP_MUX_OK)
        throwWebpError(error == WEBP_MUX_MEMORY_ERROR ? "out of memory" : "the metadata cannot be written");
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
}

} // namespace

void encodeWebp(const Picture& picture, const WebpEncodeSettings& settings, Bytes& out,
                const std::atomic<bool>* cancel) {
    WebPConfig config;
    if (!WebPConfigInit(&config))
        throwWebpError("the library version does not match");
    config.quality = float(std::clamp(settings.quality, 0, 100));
    config.method = std::clamp(settings.method, 0, 6);
    config.thread_level = 1;
    WebPPicture input;
    if (!WebPPictureInit(&input))
        throwWebpError("the library version does not match");
    const PictureFree freeInput{&input};
    input.width = picture.width();
    input.height = picture.height();
    input.use_argb = 0; // lossy: the library's own conversion to 4:2:0
    if (!WebPPictureImportBGR(&input, picture.data(), int(picture.stride())))
        throwWebpError(encodeErrorText(input.error_code));
    out.clear();
    input.writer = appendToBytes;
    input.custom_ptr = &out;
    if (cancel) {
        input.progress_hook = checkCancel;
        input.user_data = const_cast<std::atomic<bool>*>(cancel);
    }
    if (!WebPEncode(&config, &input)) {
        if (input.error_code == VP8_ENC_ERROR_USER_ABORT)
            throw Cancelled();
        throwWebpError(encodeErrorText(input.error_code));
    }
    if (settings.metadata && (!settings.metadata->icc.empty() || !settings.metadata->exif.empty()))
        addMetadataChunks(out, *settings.metadata);
}

Bytes encodeWebp(const Picture& picture, const WebpEncodeSettings& settings) {
    Bytes out;
    encodeWebp(picture, settings, out);
    return out;
}

Picture decodeWebp(ByteView bytes, const DecodeLimits& limits, PhotoMetadata* metadata) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throwWebpError("the library version does not match");
    const VP8StatusCode headerStatus = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
    if (headerStatus != VP8_STATUS_OK)
        throwWebpError(statusText(headerStatus));
    const WebPBitstreamFeatures& features = config.input;
    if (features.has_animation)
        throwWebpError("animated pictures are not supported");
    checkDecodeSize(features.width, features.height, limits.maxPixels);
    checkDataFillsPicture(features.width, features.height, codedPictureBytes(bytes),
                          features.format == 2 ? kMaxLosslessPixelsPerByte : kMaxLossyPixelsPerByte);
    checkDecodeMemory(features.width, features.height, decodeMemory(features), limits.memoryBudget);

    Picture picture(features.width, features.height);
    std::unique_ptr<std::uint8_t[]> bgra;
    config.options.use_threads = 1;
    config.output.is_external_memory = 1;
    // A lossless stream's header bit for alpha is only a hint: its pixels may carry alpha all the
    // same, so such a picture is always decoded with its alpha channel and flattened.
    const bool withAlpha = features.has_alpha || features.format == 2;
    if (withAlpha) {
        const std::size_t size = std::size_t(features.width) * 4 * std::size_t(features.height);
        bgra.reset(new (std::nothrow) std::uint8_t[size]);
        if (!bgra)
            throwWebpError("out of memory");
        config.output.colorspace = MODE_BGRA;
        config.output.u.RGBA.rgba = bgra.get();
        config.output.u.RGBA.stride = features.width * 4;
        config.output.u.RGBA.size = size;
    } else {
        config.output.colorspace = MODE_BGR;
        config.output.u.RGBA.rgba = picture.data();
        config.output.u.RGBA.stride = int(picture.stride());
        config.output.u.RGBA.size = picture.byteSize();
    }
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        throwWebpError(statusText(status));
    if (bgra)
        flattenBgraOverWhite(bgra.get(), std::size_t(features.width) * 4, picture);
    if (metadata)
        readMetadata(bytes, *metadata);
    return picture;
}

} // namespace vistrel

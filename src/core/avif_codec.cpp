#include "core/avif_codec.h"

#include "core/alpha_flatten.h"
#include "core/avif_library.h"
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/exif_payload.h"
#include "core/iso_boxes.h"
#include "core/jpeg_codec.h"
#include "core/media_items.h"
#include "core/processors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace vistrel {

namespace {

struct DecoderFree {
    void operator()(avifDecoder* decoder) const { avifLibrary().avifDecoderDestroy(decoder); }
};

[[noreturn]] void throwAvifError(avifResult result, const avifDiagnostics& diagnostics) {
    std::string message = std::string(codec_texts::kAvifErrorPrefix) + avifLibrary().avifResultToString(result);
    if (diagnostics.error[0] != '\0')
        message += std::string(" (") + diagnostics.error + ")";
    throw Error(message);
}

// The decoded planes (up to 16 bits a sample), the AV1 decoder's own frame beside them, our
// picture, and for a transparent picture the alpha plane and a blue-green-red-alpha copy.
std::int64_t decodeMemory(const avifImage& image, bool alpha) {
    const std::int64_t pixels = std::int64_t(image.width) * image.height;
    const std::int64_t sampleBytes = image.depth > 8 ? 2 : 1;
    std::int64_t planes = 0; // in quarters of the luma plane
    switch (image.yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444:
        planes = 12;
        break;
    case AVIF_PIXEL_FORMAT_YUV422:
        planes = 8;
        break;
    case AVIF_PIXEL_FORMAT_YUV400:
        planes = 4;
        break;
    default:
        planes = 6;
        break;
    }
    std::int64_t bytes = 2 * pixels * sampleBytes * planes / 4 + pixels * 3;
    if (alpha)
        bytes += 2 * pixels * sampleBytes + pixels * 4;
    return bytes;
}

// A grid's tiles are decoded one after another, each by an AV1 decoder of its own that stays
// open to the end: threads help a few large tiles, while for many small ones each decoder's
// threads only cost memory.
int decoderThreads(int tiles) {
    return std::clamp(64 / std::max(tiles, 1), 1, usableProcessors());
}

// What the AV1 decoders cost beyond the picture's planes: measured with dav1d, about 160 KB a
// decoder and 270 KB for each of its threads (1,024 tiles of one thread each took 430 MB, of
// four threads 1.2 GB), allowed for with a margin.
std::int64_t tileDecoderMemory(int tiles, int threads) {
    constexpr std::int64_t kDecoderBytes = 192 << 10, kThreadBytes = 320 << 10;
    return std::int64_t(std::max(tiles, 1)) * (kDecoderBytes + kThreadBytes * threads);
}

// The most pixels a byte of coded picture data may describe (the extents of the items that make
// up the picture, not the file: a `free` box or other padding holds no pixel): AV1 codes a
// picture of one colour in a fraction of a bit per block, and libaom at its lowest quality
// writes 16000 x 16000 pixels of one colour at 110000 pixels a byte; the figure here leaves room
// above that.
constexpr std::int64_t kMaxPixelsPerByte = std::int64_t(1) << 18;

struct ImageFree {
    void operator()(avifImage* image) const { avifLibrary().avifImageDestroy(image); }
};
struct EncoderFree {
    void operator()(avifEncoder* encoder) const { avifLibrary().avifEncoderDestroy(encoder); }
};

} // namespace

int avifQuantizer(int quality) {
    const int q = std::clamp(quality, 0, 100);
    return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

void encodeAvif(const Picture& picture, const AvifEncodeSettings& settings, Bytes& out,
                const std::atomic<bool>* cancel) {
    const auto checkCancel = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw Cancelled();
    };
    checkCancel();
    const AvifLibrary& avif = avifLibrary();
    const std::unique_ptr<avifImage, ImageFree> image(
        avif.avifImageCreate(std::uint32_t(picture.width()), std::uint32_t(picture.height()), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image)
        throw std::bad_alloc();
    avifRGBImage rgb;
    avif.avifRGBImageSetDefaults(&rgb, image.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.pixels = const_cast<std::uint8_t*>(picture.data()); // read only
    rgb.rowBytes = std::uint32_t(picture.stride());
    avifResult result = avif.avifImageRGBToYUV(image.get(), &rgb);
    if (result != AVIF_RESULT_OK)
        throwAvifError(result, avifDiagnostics{});
    if (settings.metadata) {
        if (!settings.metadata->icc.empty())
            avif.avifImageSetProfileICC(image.get(), settings.metadata->icc.data(), settings.metadata->icc.size());
        if (!settings.metadata->exif.empty())
            avif.avifImageSetMetadataExif(image.get(), settings.metadata->exif.data(), settings.metadata->exif.size());
    }
    // The pixels are upright: the library may have read turns from the EXIF block's Orientation.
    image->transformFlags &= ~avifTransformFlags(AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR);

    const std::unique_ptr<avifEncoder, EncoderFree> encoder(avif.avifEncoderCreate());
    if (!encoder)
        throw std::bad_alloc();
    encoder->maxThreads = settings.threads > 0 ? settings.threads : usableProcessors();
    encoder->speed = std::clamp(settings.speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    encoder->minQuantizer = encoder->maxQuantizer = avifQuantizer(settings.quality);
    avifRWData written = AVIF_DATA_EMPTY;
    result = avif.avifEncoderWrite(encoder.get(), image.get(), &written);
    if (result != AVIF_RESULT_OK) {
        avif.avifRWDataFree(&written);
        throwAvifError(result, encoder->diag);
    }
    out.assign(written.data, written.data + written.size);
    avif.avifRWDataFree(&written);
    checkCancel();
}

Bytes encodeAvif(const Picture& picture, const AvifEncodeSettings& settings) {
    Bytes out;
    encodeAvif(picture, settings, out);
    return out;
}

int orientationOfTransform(int rotation, int mirror) {
    // Rows: rotation 0 to 3; columns: no mirror, top and bottom exchanged, left and right exchanged.
    static constexpr int kOrientation[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
    return kOrientation[rotation & 3][mirror < 0 ? 0 : mirror == 0 ? 1 : 2];
}

Picture decodeAvif(ByteView bytes, const DecodeLimits& limits, PhotoMetadata* metadata, int* orientation) {
    const AvifLibrary& avif = avifLibrary();
    const std::unique_ptr<avifDecoder, DecoderFree> decoder(avif.avifDecoderCreate());
    if (!decoder)
        throw std::bad_alloc();
    const PictureItems items = readPictureItems(bytes);
    const int threads = decoderThreads(items.tiles);
    decoder->maxThreads = threads;
    // Files from older writers leave out boxes the format later made mandatory; their pictures
    // decode all the same.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreXMP = AVIF_TRUE;
    decoder->ignoreExif = metadata ? AVIF_FALSE : AVIF_TRUE;
    // Our own limits are checked first (below); the library's stay as wide as a picture may be.
    decoder->imageSizeLimit = std::uint32_t(std::min<std::int64_t>(Picture::kMaxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder->imageDimensionLimit = std::uint32_t(Picture::kMaxSide);
    const auto [claimedWidth, claimedHeight] = largestClaimedSize(bytes);
    if (claimedWidth > 0 && claimedHeight > 0)
        checkDecodeSize(claimedWidth, claimedHeight, limits.maxPixels);
    // The library opens every tile's decoder while it parses the file, before it tells the size.
    const std::int64_t decoderBytes = tileDecoderMemory(items.tiles, threads);
    checkDecodeMemory(claimedWidth, claimedHeight, decoderBytes, limits.memoryBudget);

    avifResult result = avif.avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size());
    if (result == AVIF_RESULT_OK)
        result = avif.avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK)
        throwAvifError(result, decoder->diag);
    const avifImage* image = decoder->image;
    // The container's claims, before any picture data is decoded. The library scales a coded
    // picture smaller than the container says up to its size, so a tiny file may claim any size.
    checkDecodeSize(image->width, image->height, limits.maxPixels);
    checkDataFillsPicture(image->width, image->height, items.found ? items.codedBytes : std::int64_t(bytes.size()),
                          kMaxPixelsPerByte);
    checkDecodeMemory(image->width, image->height, decodeMemory(*image, decoder->alphaPresent) + decoderBytes,
                      limits.memoryBudget);
    // The AV1 decoder is held to the size checked.
    decoder->imageSizeLimit = std::max<std::uint32_t>(image->width * image->height, 1);

    result = avif.avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        throwAvifError(result, decoder->diag);
    image = decoder->image;
    checkDecodeSize(image->width, image->height, limits.maxPixels);

    Picture picture(int(image->width), int(image->height));
    avifRGBImage rgb;
    avif.avifRGBImageSetDefaults(&rgb, image);
    rgb.depth = 8;
    std::unique_ptr<std::uint8_t[]> bgra;
    if (image->alphaPlane) {
        const std::size_t stride = std::size_t(image->width) * 4;
        bgra.reset(new (std::nothrow) std::uint8_t[stride * image->height]);
        if (!bgra)
            throw std::bad_alloc();
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.pixels = bgra.get();
        rgb.rowBytes = std::uint32_t(stride);
    } else {
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.pixels = picture.data();
        rgb.rowBytes = std::uint32_t(picture.stride());
    }
    result = avif.avifImageYUVToRGB(image, &rgb);
    if (result != AVIF_RESULT_OK)
        throwAvifError(result, decoder->diag);
    if (bgra)
        flattenBgraOverWhite(bgra.get(), rgb.rowBytes, picture);
    // The clean aperture comes first of the container's transformations: the crop is of the
    // stored picture, before the turns the caller applies.
    if (image->transformFlags & AVIF_TRANSFORM_CLAP) {
        avifCropRect crop{};
        avifDiagnostics diagnostics{};
        // A box that describes no rectangle inside the picture is ignored: the whole picture shows.
        const bool valid = avif.avifCropRectConvertCleanApertureBox(&crop, &image->clap, image->width, image->height,
                                                                    image->yuvFormat, &diagnostics);
        if (valid && crop.width > 0 && crop.height > 0 && (crop.x != 0 || crop.y != 0 || crop.width != image->width || crop.height != image->height)) {
            Picture cropped(int(crop.width), int(crop.height));
            for (std::uint32_t y = 0; y < crop.height; ++y)
                std::memcpy(cropped.row(int(y)), picture.at(int(crop.x), int(crop.y + y)), cropped.stride());
            picture = std::move(cropped);
        }
    }

    if (metadata) {
        if (image->icc.size > 0)
            metadata->icc.assign(image->icc.data, image->icc.data + image->icc.size);
        if (image->exif.size > 0)
            metadata->exif = tiffOfExifPayload(ByteView(image->exif.data, image->exif.size));
    }
    if (orientation) {
        const int rotation = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle : 0;
        const int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? image->imir.mode : -1;
        *orientation = orientationOfTransform(rotation, mirror);
    }
    return picture;
}

} // namespace vistrel

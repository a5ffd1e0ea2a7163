/*
 * Decodes the primary picture of a HEIF file through libheif into an 8-bit picture, and collects
 * its colour profile, Exif and XMP when the caller asks for them. The sizes claimed in the raw
 * bytes are checked before the library sees the file, and the primary picture's own size again
 * before its decode, because the decoder allocates by such claims. The library then applies crops
 * and turns and converts to interleaved RGB or RGBA, which is copied or flattened over white.
 * Metadata comes last, as the profile may have to be taken from the decoded image.
 */
#include "core/heif_codec.h"

#include "core/alpha_flatten.h"
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/exif_payload.h"
#include "core/heif_library.h"
#include "core/iso_boxes.h"
#include "core/nclx_profile.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {

namespace {

// Turns a libheif status into an exception. The objects made so far are held by unique_ptr, so a
// throw from here releases them.
void check(heif_error error) {
    if (error.code != heif_error_Ok)
        throw Error(std::string(codec_texts::kHeifErrorPrefix) + (error.message ? error.message : "unknown failure"));
}

// The four deleters release libheif's objects through the same function table that created them.
// The decoder's locals are destroyed in reverse order: image, options, handle, and the context
// last.
struct ContextFree {
    void operator()(heif_context* context) const { heifLibrary().heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const { heifLibrary().heif_image_handle_release(handle); }
};
struct ImageFree {
    void operator()(heif_image* image) const { heifLibrary().heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heifLibrary().heif_decoding_options_free(options); }
};

// HEVC, like AV1, codes a picture of one colour in a fraction of a bit per block; a grid of
// such tiles costs a few bytes per tile more.
constexpr std::int64_t kMaxPixelsPerByte = std::int64_t(1) << 18;

// The decoder's planes (up to 16 bits a sample, full-size chroma after conversion), the
// interleaved 8-bit copy (four bytes with alpha), a turned copy of it, and our picture.
std::int64_t decodeMemory(std::int64_t width, std::int64_t height, bool alpha) {
    // The 64-bit parameters keep the product from overflowing int. Per pixel the sum is 2 x 4 + 2
    // x 4 + 3 = 19 bytes with alpha and 2 x 3 + 2 x 3 + 3 = 15 without, so 4000 x 3000 pixels
    // count as 228 or 180 million bytes.
    const std::int64_t pixels = width * height;
    const std::int64_t interleaved = alpha ? 4 : 3;
    return pixels * (2 * (alpha ? 4 : 3) + 2 * interleaved + 3);
}

// The file's colour profile: an ICC profile of the container, or one made from its coded colour
// description, which the container holds or (when it holds none) the decoded picture brings
// from the coded stream.
void readProfile(const HeifLibrary& heif, const heif_image_handle* handle, const heif_image* image,
                 PhotoMetadata& metadata) {
    // An ICC profile in the container settles the matter: if it is empty or can't be read,
    // metadata.icc is left as it was and the coded colour description isn't tried.
    const heif_color_profile_type type = heif.heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        const std::size_t size = heif.heif_image_handle_get_raw_color_profile_size(handle);
        Bytes icc(size);
        if (size > 0 && heif.heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            metadata.icc = std::move(icc);
        return;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (type == heif_color_profile_type_nclx)
        heif.heif_image_handle_get_nclx_color_profile(handle, &nclx);
    else if (heif.heif_image_get_color_profile_type(image) == heif_color_profile_type_nclx)
        heif.heif_image_get_nclx_color_profile(image, &nclx);
    // Null means that neither the container nor the decoded image supplied a description, so no
    // profile is made up for the picture.
    if (!nclx)
        return;
    CodedColours colours;
    colours.primaries = nclx->color_primaries;
    colours.transfer = nclx->transfer_characteristics;
    colours.red[0] = nclx->color_primary_red_x, colours.red[1] = nclx->color_primary_red_y;
    colours.green[0] = nclx->color_primary_green_x, colours.green[1] = nclx->color_primary_green_y;
    colours.blue[0] = nclx->color_primary_blue_x, colours.blue[1] = nclx->color_primary_blue_y;
    colours.white[0] = nclx->color_primary_white_x, colours.white[1] = nclx->color_primary_white_y;
    // The description was allocated by libheif for the caller; everything needed from it has been
    // copied into colours by now.
    heif.heif_nclx_color_profile_free(nclx);
    metadata.icc = iccOfCodedColours(colours);
}

// Goes through the metadata blocks attached to the picture and keeps Exif and XMP. A block that is
// empty or fails to read is skipped, so damaged metadata doesn't cost the picture.
void readBlocks(const HeifLibrary& heif, const heif_image_handle* handle, PhotoMetadata& metadata) {
    const int count = heif.heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    if (count <= 0)
        return;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    // The loop runs to the number of IDs actually written, which may be lower than the count asked
    // for.
    const int listed = heif.heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        const char* type = heif.heif_image_handle_get_metadata_type(handle, ids[std::size_t(i)]);
        const char* content = heif.heif_image_handle_get_metadata_content_type(handle, ids[std::size_t(i)]);
        const bool exif = type && std::strcmp(type, "Exif") == 0;
        // XMP has no item type of its own: it is a "mime" item recognised by its content type.
        // Both strings may be null and are tested before strcmp.
        const bool xmp = type && std::strcmp(type, "mime") == 0 && content &&
                         std::strcmp(content, "application/rdf+xml") == 0;
        if (!exif && !xmp)
            continue;
        const std::size_t size = heif.heif_image_handle_get_metadata_size(handle, ids[std::size_t(i)]);
        Bytes data(size);
        if (size == 0 || heif.heif_image_handle_get_metadata(handle, ids[std::size_t(i)], data.data()).code != heif_error_Ok)
            continue;
        // The first Exif block that yields data wins and later ones are dropped, while every XMP
        // block is appended to app1.
        if (exif && metadata.exif.empty()) {
            metadata.exif = tiffOfOffsetExifBox(data);
        } else if (xmp) {
            Bytes packet = xmpApp1OfPacket(data);
            // The library has already turned the pixels, so an orientation left in the packet
            // would make a viewer turn them a second time.
            setXmpOrientationUpright(packet);
            metadata.app1.push_back(std::move(packet));
        }
    }
}

} // namespace

Picture decodeHeif(ByteView bytes, const DecodeLimits& limits, PhotoMetadata* metadata) {
    // What the file claims anywhere (tiles, alpha planes, grids' and overlays' canvases), before the library
    // reads it: the decoder allocates by those claims, not by the primary picture's size.
    const auto [claimedWidth, claimedHeight] = largestClaimedSize(bytes);
    // A size of zero means that no claim was found; the check is then left to the later stages.
    if (claimedWidth > 0 && claimedHeight > 0)
        checkDecodeSize(claimedWidth, claimedHeight, limits.maxPixels);
    // The HEVC decoder allocates what the coded stream's parameter sets say.
    const auto [codedWidth, codedHeight] = largestHevcSize(bytes);
    if (codedWidth > 0 && codedHeight > 0) {
        checkDecodeSize(codedWidth, codedHeight, limits.maxPixels);
        checkDataFillsPicture(codedWidth, codedHeight, std::int64_t(bytes.size()), kMaxPixelsPerByte);
        // Whether the picture has alpha isn't known before the container is read, so the larger
        // figure of 19 bytes a pixel is assumed.
        checkDecodeMemory(codedWidth, codedHeight, decodeMemory(codedWidth, codedHeight, true), limits.memoryBudget);
    }
    const CanvasClaim canvas = derivedCanvasClaim(bytes);
    if (!canvas.readable)
        throw Error(std::string(codec_texts::kHeifErrorPrefix) + "a grid's or overlay's description lies outside the file");
    // A grid or overlay can name a canvas far larger than its tiles, so the canvas goes through
    // the same three checks as a coded picture.
    if (canvas.any) {
        checkDecodeSize(canvas.width, canvas.height, limits.maxPixels);
        checkDataFillsPicture(canvas.width, canvas.height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
        checkDecodeMemory(canvas.width, canvas.height, decodeMemory(canvas.width, canvas.height, true),
                          limits.memoryBudget);
    }
    const HeifLibrary& heif = heifLibrary();
    const std::unique_ptr<heif_context, ContextFree> context(heif.heif_context_alloc());
    if (!context)
        throw std::bad_alloc();
    heif.heif_context_set_maximum_image_size_limit(context.get(), Picture::kMaxSide);
    // The context refers to the caller's bytes instead of copying them, so they must stay
    // unchanged until the context is freed at the end of this function.
    check(heif.heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    check(heif.heif_context_get_primary_image_handle(context.get(), &rawHandle));
    const std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    // The stored size (before the crop and the turns) is what the decoder allocates.
    const std::int64_t width = heif.heif_image_handle_get_ispe_width(handle.get());
    const std::int64_t height = heif.heif_image_handle_get_ispe_height(handle.get());
    const bool alpha = heif.heif_image_handle_has_alpha_channel(handle.get()) != 0;
    checkDecodeSize(width, height, limits.maxPixels);
    checkDataFillsPicture(width, height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
    // The same estimate as before, now with the real alpha flag: a picture without alpha is
    // counted at 15 bytes a pixel.
    checkDecodeMemory(width, height, decodeMemory(width, height, alpha), limits.memoryBudget);

    const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif.heif_decoding_options_alloc());
    if (!options)
        throw std::bad_alloc();
    // Zero lets the library apply the file's crop, rotation and mirroring, so the pixels come out
    // upright.
    options->ignore_transformations = 0;
    // Samples deeper than 8 bits are reduced to 8, which the copying below relies on: it takes one
    // byte per channel.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    check(heif.heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    const std::unique_ptr<heif_image, ImageFree> image(rawImage);
    // The size is asked for again because the transformations change it: a stored 4000 x 3000
    // picture turned by 90 degrees comes out as 3000 x 4000.
    const int outWidth = heif.heif_image_get_width(image.get(), heif_channel_interleaved);
    const int outHeight = heif.heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif.heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || outWidth <= 0 || outHeight <= 0)
        throw Error(std::string(codec_texts::kHeifErrorPrefix) + "the decoder gave no picture");
    checkDecodeSize(outWidth, outHeight, limits.maxPixels);

    Picture picture(outWidth, outHeight);
    if (alpha) {
        flattenRgbaOverWhite(plane, std::size_t(stride), picture);
    } else {
        for (int y = 0; y < outHeight; ++y) {
            // Rows are found by stride, which may be larger than three bytes times the width
            // because of padding.
            const std::uint8_t* in = plane + std::size_t(y) * std::size_t(stride);
            std::uint8_t* out = picture.row(y);
            for (int x = 0; x < outWidth; ++x, in += 3, out += 3) {
                // The library delivers red, green, blue and Picture holds blue, green, red, so the
                // outer two channels change places.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    if (metadata) {
        readProfile(heif, handle.get(), image.get(), *metadata);
        readBlocks(heif, handle.get(), *metadata);
    }
    return picture;
}

} // namespace vistrel

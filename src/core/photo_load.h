#pragma once
// Loading a picture file's bytes as the program works with it: decoded by content, turned
// upright by its EXIF Orientation, optionally converted to sRGB, with the metadata outputs keep
// and the notices the user is told about (damaged data, a damaged EXIF block).
#include "core/bytes.h"
#include "core/decode_limit.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "core/picture_kind.h"

#include <QStringList>

#include <functional>

#include <atomic>

namespace vistrel {

struct LoadOptions {
    DecodeLimits limits;
    bool toSrgb = false; // convert the pixels from the embedded profile to sRGB
    const std::atomic<bool>* cancel = nullptr; // stops a JPEG decode between row batches
    // For JPEG files: given the upright picture's full width and height, the DCT scale (in
    // eighths, 1..8) to decode at (see jpegScaleFor); unset, the full size.
    std::function<int(int width, int height)> jpegScale;
};

struct LoadedPhoto {
    PictureKind kind = PictureKind::Unrecognised;
    Picture picture;        // upright (at the DCT scale asked for)
    int orientation = 1;    // the stored EXIF Orientation that was applied (for AVIF, the
                            // one its container's rotation and mirroring amount to)
    PhotoMetadata metadata; // what the file carries; an EXIF block that cannot be rewritten
                            // is left out, and so is the profile once the pixels are sRGB
    bool damaged = false;   // the decoder repaired damaged or missing data
    bool exifDropped = false; // the EXIF block is damaged and left out of the metadata
    QStringList notices;    // what the user is told about the load, one sentence each
};

// Decodes JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF and GIF by content. AVIF, HEIF and
// JPEG XL files are turned upright by their container's (or codestream's) own transformations,
// a TIFF page by its Orientation tag, every other kind by its EXIF Orientation; the EXIF block
// outputs carry then says Orientation 1. Other kinds throw Error("File format is not
// supported."); decoder failures throw the decoder's Error.
LoadedPhoto loadPhoto(ByteView bytes, const LoadOptions& options = {});

} // namespace vistrel

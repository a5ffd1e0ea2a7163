#include "core/photo_load.h"

#include "core/avif_codec.h"
#include "core/bmp_reader.h"
#include "core/error.h"
#include "core/exif_block.h"
#include "core/gif_codec.h"
#include "core/heif_codec.h"
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/jpeg_markers.h"
#include "core/orientation.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"
#include "core/srgb_convert.h"
#include "core/tiff_codec.h"
#include "core/webp_codec.h"

#include <optional>

namespace vistrel {

LoadedPhoto loadPhoto(ByteView bytes, const LoadOptions& options) {
    LoadedPhoto loaded;
    loaded.kind = sniffKind(bytes);
    // Set by a container that says how its pixels are turned upright itself; its EXIF block's
    // Orientation then plays no part.
    std::optional<int> containerOrientation;
    switch (loaded.kind) {
    case PictureKind::Jpeg: {
        JpegDamage damage;
        JpegHeader header = readJpegHeader(bytes);
        loaded.metadata = std::move(header.metadata);
        if (header.segmentsLeftOut > 0)
            loaded.notices << QString::fromLatin1(metadata_texts::kSegmentsLeftOut);
        int scale = 8;
        if (options.jpegScale) {
            if (const std::optional<std::pair<int, int>> size = header.size) {
                // Orientations 5 to 8 turn the picture a quarter: its upright sides swap.
                const int orientation = loaded.metadata.exif.empty() ? 1 : exifOrientation(loaded.metadata.exif);
                const bool turned = orientation >= 5 && orientation <= 8;
                scale = options.jpegScale(turned ? size->second : size->first, turned ? size->first : size->second);
            }
        }
        decodeJpeg(bytes, loaded.picture, options.cancel, options.limits, nullptr, &damage, scale);
        loaded.damaged = damage.damaged;
        break;
    }
    case PictureKind::Bmp:
        loaded.picture = decodeBmp(bytes, options.limits);
        break;
    case PictureKind::Png:
        loaded.picture = decodePng(bytes, options.limits, &loaded.metadata.icc);
        break;
    case PictureKind::Webp:
        loaded.picture = decodeWebp(bytes, options.limits, &loaded.metadata);
        break;
    case PictureKind::Avif: {
        int orientation = 1;
        loaded.picture = decodeAvif(bytes, options.limits, &loaded.metadata, &orientation);
        containerOrientation = orientation;
        break;
    }
    case PictureKind::Heif:
        // The container's crop, turns and mirroring are applied by the decoder: the picture is
        // upright, whatever the EXIF block says.
        loaded.picture = decodeHeif(bytes, options.limits, &loaded.metadata);
        containerOrientation = 1;
        break;
    case PictureKind::Jxl:
        // The codestream's orientation is applied by the decoder, as HEIF's transformations.
        loaded.picture = decodeJxl(bytes, options.limits, &loaded.metadata, options.cancel);
        containerOrientation = 1;
        break;
    case PictureKind::TiffLittleEndian:
    case PictureKind::TiffBigEndian: {
        // The page's own Orientation tag is the one its EXIF block carries too.
        int orientation = 1;
        loaded.picture = decodeTiff(bytes, options.limits, &loaded.metadata, &orientation);
        containerOrientation = orientation;
        break;
    }
    case PictureKind::Gif:
        loaded.picture = decodeGif(bytes, options.limits);
        break;
    default:
        throw Error(probe_texts::kNotSupported);
    }
    if (loaded.damaged)
        loaded.notices << QString::fromLatin1(metadata_texts::kDamagedJpeg);

    if (!loaded.metadata.exif.empty()) {
        loaded.orientation = exifOrientation(loaded.metadata.exif);
        // A block the rewrite refuses is never copied, not even in part.
        if (!rewriteExif(loaded.metadata.exif, {}).has_value()) {
            loaded.metadata.exif.clear();
            loaded.exifDropped = true;
            loaded.notices << QString::fromLatin1(metadata_texts::kExifDropped);
        }
    }
    if (containerOrientation)
        loaded.orientation = *containerOrientation;
    applyOrientation(loaded.picture, loaded.orientation);
    if (loaded.orientation != 1)
        for (Bytes& packet : loaded.metadata.app1)
            setXmpOrientationUpright(packet);
    // Outputs are RGB files: a profile of another colour space (a CMYK file's, a grey one's)
    // would make viewers read their colours wrongly.
    if (!loaded.metadata.icc.empty() && !isRgbProfile(loaded.metadata.icc))
        loaded.metadata.icc.clear();

    // Converted pixels are sRGB: the profile they came from no longer describes them.
    if (options.toSrgb && !loaded.metadata.icc.empty() && convertToSrgb(loaded.picture, loaded.metadata.icc))
        loaded.metadata.icc.clear();
    return loaded;
}

} // namespace vistrel

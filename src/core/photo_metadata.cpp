#include "core/photo_metadata.h"

#include "core/exif_block.h"

namespace vistrel {

namespace {

// A segment's marker and length bytes.
constexpr std::int64_t kSegmentHeader = 4;
// An ICC chunk's own header: "ICC_PROFILE\0", its sequence number and the chunk count.
constexpr std::int64_t kIccChunkHeader = 14;
constexpr std::int64_t kIccChunkData = std::int64_t(kMaxMarkerPayload) - kIccChunkHeader;
constexpr std::int64_t kMaxIccChunks = 255;

std::int64_t segmentBytes(std::size_t payload) {
    return payload <= kMaxMarkerPayload ? kSegmentHeader + std::int64_t(payload) : 0;
}

} // namespace

MetaKeep metaKeepFromSetting(int value) {
    switch (value) {
    case 1: return MetaKeep::AllButGps;
    case 2: return MetaKeep::ProfileOnly;
    case 3: return MetaKeep::None;
    default: return MetaKeep::All;
    }
}

PhotoMetadata metadataForOutput(const PhotoMetadata& source, MetaKeep keep, int width, int height,
                                bool* exifDropped) {
    if (exifDropped)
        *exifDropped = false;
    PhotoMetadata out;
    if (keep == MetaKeep::None)
        return out;
    out.icc = source.icc;
    if (keep == MetaKeep::ProfileOnly)
        return out;
    out.app1 = source.app1;
    out.comments = source.comments;
    if (!source.exif.empty()) {
        ExifRewrite how;
        how.width = std::uint32_t(width);
        how.height = std::uint32_t(height);
        how.dropGps = keep == MetaKeep::AllButGps;
        if (std::optional<Bytes> rewritten = rewriteExif(source.exif, how))
            out.exif = std::move(*rewritten);
        else if (exifDropped)
            *exifDropped = true;
    }
    return out;
}

std::int64_t jpegMetadataBytes(const PhotoMetadata& metadata) {
    std::int64_t bytes = 0;
    if (!metadata.exif.empty())
        bytes += segmentBytes(metadata.exif.size() + 6);
    for (const Bytes& payload : metadata.app1)
        bytes += segmentBytes(payload.size());
    if (!metadata.icc.empty()) {
        const std::int64_t size = std::int64_t(metadata.icc.size());
        const std::int64_t chunks = (size + kIccChunkData - 1) / kIccChunkData;
        if (chunks <= kMaxIccChunks)
            bytes += chunks * (kSegmentHeader + kIccChunkHeader) + size;
    }
    for (const Bytes& payload : metadata.comments)
        bytes += segmentBytes(payload.size());
    return bytes;
}

} // namespace vistrel

/*
 * Decides which colour profile, EXIF, XMP and comment data goes with an output picture, and counts
 * the bytes it costs in a JPEG. A setting value becomes a MetaKeep, metadataForOutput builds a
 * filtered copy of the source by it, and jpegMetadataBytes adds up such a set segment by segment.
 * The XMP helpers search the packet as plain text, without parsing XML, so they depend on the
 * literal prefixes "tiff:" and "exif:".
 */
#include "core/photo_metadata.h"

#include "core/exif_block.h"

#include <cstring>
#include <string_view>

namespace vistrel {

namespace {

// A segment's marker and length bytes.
constexpr std::int64_t kSegmentHeader = 4;
// An ICC chunk's own header: "ICC_PROFILE\0", its sequence number and the chunk count.
constexpr std::int64_t kIccChunkHeader = 14;
// 65533 - 14 = 65519 profile bytes fit in one chunk.
constexpr std::int64_t kIccChunkData = std::int64_t(kMaxMarkerPayload) - kIccChunkHeader;
// Sequence number and chunk count are one byte each.
constexpr std::int64_t kMaxIccChunks = 255;

// An oversized payload counts as 0, so callers can add the result unchecked: 100 gives 104, 65534
// gives 0.
std::int64_t segmentBytes(std::size_t payload) {
    return payload <= kMaxMarkerPayload ? kSegmentHeader + std::int64_t(payload) : 0;
}

} // namespace

bool isRgbProfile(ByteView icc) {
    return icc.size() >= 20 && std::memcmp(icc.data() + 16, "RGB ", 4) == 0;
}

namespace {

// The explicit length keeps the closing NUL in the view: 28 characters and the NUL.
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

bool isXmp(ByteView payload) {
    return payload.size() >= kXmpHeader.size() && std::memcmp(payload.data(), kXmpHeader.data(), kXmpHeader.size()) == 0;
}

std::string_view textOf(ByteView payload) {
    return {reinterpret_cast<const char*>(payload.data()), payload.size()};
}

} // namespace

void setXmpOrientationUpright(Bytes& payload) {
    if (!isXmp(payload))
        return;
    // The view points into the payload being edited; it stays valid because digits are overwritten
    // in place and nothing is resized.
    const std::string_view text = textOf(payload);
    constexpr std::string_view name("tiff:Orientation");
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + name.size())) {
        // The value follows as ="6" or '6' (attribute) or >6< (element), blanks allowed.
        std::size_t v = at + name.size();
        while (v < text.size() && (text[v] == ' ' || text[v] == '=' || text[v] == '"' || text[v] == '\'' ||
                                   text[v] == '>' || text[v] == '\t' || text[v] == '\r' || text[v] == '\n'))
            ++v;
        // Only a lone digit 1 to 8 is a legal orientation; "12" or "0" stays as it is.
        if (v < text.size() && text[v] >= '1' && text[v] <= '8' &&
            (v + 1 == text.size() || text[v + 1] < '0' || text[v + 1] > '9'))
            payload[v] = '1';
    }
}

bool xmpHasGpsPosition(ByteView payload) {
    if (!isXmp(payload))
        return false;
    const std::string_view text = textOf(payload);
    return text.find("exif:GPSLatitude") != std::string_view::npos ||
           text.find("exif:GPSLongitude") != std::string_view::npos;
}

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
    // Cleared first, so the early returns below also report false.
    if (exifDropped)
        *exifDropped = false;
    PhotoMetadata out;
    if (keep == MetaKeep::None)
        return out;
    out.icc = source.icc;
    if (keep == MetaKeep::ProfileOnly)
        return out;
    for (const Bytes& payload : source.app1)
        if (keep != MetaKeep::AllButGps || !xmpHasGpsPosition(payload))
            out.app1.push_back(payload);
    out.comments = source.comments;
    if (!source.exif.empty()) {
        ExifRewrite how;
        how.width = std::uint32_t(width);
        how.height = std::uint32_t(height);
        how.dropGps = keep == MetaKeep::AllButGps;
        // A failed rewrite costs only the EXIF block; profile, XMP and comments stay in the
        // result.
        if (std::optional<Bytes> rewritten = rewriteExif(source.exif, how))
            out.exif = std::move(*rewritten);
        else if (exifDropped)
            *exifDropped = true;
    }
    return out;
}

std::int64_t jpegMetadataBytes(const PhotoMetadata& metadata) {
    std::int64_t bytes = 0;
    // The 6 bytes are the "Exif\0\0" prefix, which metadata.exif does not hold.
    if (!metadata.exif.empty())
        bytes += segmentBytes(metadata.exif.size() + 6);
    for (const Bytes& payload : metadata.app1)
        bytes += segmentBytes(payload.size());
    if (!metadata.icc.empty()) {
        const std::int64_t size = std::int64_t(metadata.icc.size());
        // Rounds up: a 100000-byte profile needs 2 chunks and adds 2 * 18 + 100000 = 100036 bytes.
        const std::int64_t chunks = (size + kIccChunkData - 1) / kIccChunkData;
        if (chunks <= kMaxIccChunks)
            bytes += chunks * (kSegmentHeader + kIccChunkHeader) + size;
    }
    for (const Bytes& payload : metadata.comments)
        bytes += segmentBytes(payload.size());
    return bytes;
}

} // namespace vistrel

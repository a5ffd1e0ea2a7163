#pragma once
// What a photograph carries beside its pixels and outputs keep: the colour profile (ICC), the
// EXIF block, XMP packets and comments, read from the source file and written into JPEG
// (and, for the profile, PNG) outputs as the "meta" setting says.
#include "core/bytes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrel {

struct PhotoMetadata {
    Bytes icc;                   // the whole ICC profile; empty when there is none
    Bytes exif;                  // the TIFF structure of the EXIF block (after "Exif\0\0")
    std::vector<Bytes> app1;     // other APP1 payloads (XMP, extended XMP), in file order
    std::vector<Bytes> comments; // COM payloads, in file order

    bool empty() const { return icc.empty() && exif.empty() && app1.empty() && comments.empty(); }
};

using SharedMetadata = std::shared_ptr<const PhotoMetadata>;

// What outputs keep: the values of the "meta" setting.
enum class MetaKeep { All = 0, AllButGps = 1, ProfileOnly = 2, None = 3 };

// The setting's value as a choice; out-of-range values keep all.
MetaKeep metaKeepFromSetting(int value);

// The APP1 (EXIF, XMP), APP2 (ICC profile chunks, joined in their sequence order) and COM
// segments of a JPEG file in front of its first scan (see readJpegHeader: a bounded number of
// them). A file that is no JPEG gives nothing.
PhotoMetadata readJpegMetadata(ByteView jpeg);

// The metadata an output of width x height carries: what `keep` allows, the EXIF block
// rewritten for an upright picture (Orientation 1, these dimensions, no thumbnail; no GPS
// directory for AllButGps). For AllButGps an XMP packet that holds a GPS position is left out
// too, so no position leaves with the file. A malformed EXIF block is left out whole and
// `exifDropped` set.
PhotoMetadata metadataForOutput(const PhotoMetadata& source, MetaKeep keep, int width, int height,
                                bool* exifDropped = nullptr);

// True when the ICC profile's header names the RGB colour space.
bool isRgbProfile(ByteView icc);

// An XMP packet stating the picture's orientation (tiff:Orientation as attribute or element)
// gets the value 1, as the pixels were turned upright; the packet keeps its length. Other
// APP1 payloads are left alone.
void setXmpOrientationUpright(Bytes& app1Payload);

// True when an XMP packet holds a GPS position (exif:GPSLatitude or exif:GPSLongitude).
bool xmpHasGpsPosition(ByteView app1Payload);

// The bytes the metadata adds to a JPEG file: every segment the encoder writes for it, with
// its marker and length. A segment too long for a JPEG marker is not written and not counted.
std::int64_t jpegMetadataBytes(const PhotoMetadata& metadata);

// The largest payload of one JPEG marker segment.
inline constexpr std::size_t kMaxMarkerPayload = 65533;

// Notices shown to the user about a loaded picture.
namespace metadata_texts {
inline constexpr char kExifDropped[] = "The EXIF data of this picture is damaged and is not copied into outputs.";
inline constexpr char kSegmentsLeftOut[] =
    "This picture carries more metadata segments than are kept; the rest is not copied into outputs.";
inline constexpr char kDamagedJpeg[] = "The JPEG data is damaged or incomplete; the picture may be partly grey.";
} // namespace metadata_texts

} // namespace vistrel

#pragma once
// The EXIF block as WebP and AVIF files hold it, in the form the rest of the program keeps it:
// the TIFF structure alone (see PhotoMetadata::exif).
#include "core/bytes.h"

namespace vistrel {

// The TIFF structure of a container's EXIF payload. Writers differ: some store the TIFF header
// first, others put the "Exif\0\0" header of a JPEG APP1 segment in front of it. Nothing when
// the payload starts with neither a TIFF header nor that header and one.
Bytes tiffOfExifPayload(ByteView payload);

// The TIFF structure of an "Exif" item or box as HEIF and JPEG XL files hold it: a 4-byte
// big-endian offset to the TIFF header, then the payload (read as tiffOfExifPayload reads one).
// Nothing when the offset points past the end.
Bytes tiffOfOffsetExifBox(ByteView box);

// The APP1 payload of an XMP packet (its namespace header, then the packet), as JPEG files and
// PhotoMetadata::app1 hold it.
Bytes xmpApp1OfPacket(ByteView packet);

} // namespace vistrel

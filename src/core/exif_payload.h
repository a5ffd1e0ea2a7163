#pragma once
// The EXIF block as WebP and AVIF files hold it, in the form the rest of the program keeps it:
// the TIFF structure alone (see PhotoMetadata::exif).
#include "core/bytes.h"

namespace vistrel {

// The TIFF structure of a container's EXIF payload. Writers differ: some store the TIFF header
// first, others put the "Exif\0\0" header of a JPEG APP1 segment in front of it. Nothing when
// the payload starts with neither a TIFF header nor that header and one.
Bytes tiffOfExifPayload(ByteView payload);

} // namespace vistrel

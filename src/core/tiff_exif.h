#pragma once
// The EXIF block of a TIFF file, in the form the rest of the program keeps one (the TIFF
// structure of a JPEG's APP1 segment): the page's descriptive tags, its EXIF and GPS
// directories, each value moved beside its directory. The picture data and every tag that
// points into it stay behind, so the block is a few kilobytes however large the page.
#include "core/bytes.h"

namespace vistrel {

// The block for the first page of a TIFF file in its own byte order, with the Orientation given;
// nothing when the page has neither an EXIF nor a GPS directory, or the file is no classic TIFF.
// Every offset and count is checked against the file; an entry that does not fit is left out.
Bytes exifOfTiffPage(ByteView tiff, int orientation);

} // namespace vistrel

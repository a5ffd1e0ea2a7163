#pragma once
// Camera-like photos made in the tests: an upright picture of large colour blocks, the picture a
// camera stores for it under each EXIF Orientation, and JPEG files carrying the tag (and, when
// asked, a colour profile and a GPS position) as phones write them.
#include "core/bytes.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

namespace vistrel::test {

// 3 x 2 blocks of 16 x 16 pixels in clearly different colours (48 x 32).
Picture uprightBlocks();

// The picture stored for `upright` under the orientation (1..8), built from the tag's
// definition: which side of the upright picture the stored first row and first column are.
Picture storedFor(const Picture& upright, int orientation);

// The largest difference of any channel at the centres of the 16 x 16 blocks; -1 when the
// sizes differ.
int blockCentreDifference(const Picture& expected, const Picture& actual);

struct PhotoParts {
    int orientation = 1;
    Bytes icc;       // written as APP2 chunks when not empty
    bool gps = false; // a GPS directory with a position
    bool thumbnail = false; // an IFD1 directory
};

// The JPEG (quality 95) of storedFor(uprightBlocks(), orientation) with an EXIF block holding
// the make "Camera maker", the orientation and the stored pixel dimensions, and the other parts.
Bytes cameraJpeg(const PhotoParts& parts);

// What a camera puts beside a photo of width x height, at about the usual sizes: an EXIF block
// of about 24 KB (camera tags, a GPS position, a 10 KB maker note and a 10 KB thumbnail), a
// colour profile of about 2 KB, a 4 KB XMP packet and a comment.
PhotoMetadata cameraMetadata(int width, int height, int orientation = 1);

// The JPEG file with the metadata's segments put in right after its start marker.
Bytes withMetadata(ByteView jpeg, const PhotoMetadata& metadata);

} // namespace vistrel::test

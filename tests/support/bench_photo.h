#pragma once
// The picture the 24-megapixel benchmarks measure on: a photo-like 6000 x 4000 picture, made
// once per process (about 0.2 s) and shared by every benchmark of it.
#include "core/picture.h"
#include "support/picture_makers.h"

namespace vistrel::test {

inline constexpr int kBenchPhotoWidth = 6000, kBenchPhotoHeight = 4000;

inline const Picture& benchPhoto() {
    static const Picture picture = makePhotoLikePicture(kBenchPhotoWidth, kBenchPhotoHeight, 7);
    return picture;
}

} // namespace vistrel::test

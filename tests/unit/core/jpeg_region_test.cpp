#include "core/error.h"
#include "core/jpeg_region.h"

#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace vistrel {
namespace {

using test::makePhotoLikePicture;

// The first pixel of `region` that differs from the whole output, as text; empty when all agree.
std::string firstDifference(const JpegRegion& region, const Picture& whole) {
    if (region.pixels.width() != region.rect.width || region.pixels.height() != region.rect.height)
        return "size " + std::to_string(region.pixels.width()) + "x" + std::to_string(region.pixels.height());
    for (int y = 0; y < region.rect.height; ++y)
        for (int x = 0; x < region.rect.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (region.pixels.at(x, y)[c] != whole.at(region.rect.x + x, region.rect.y + y)[c])
                    return "pixel " + std::to_string(region.rect.x + x) + "," +
                           std::to_string(region.rect.y + y);
    return {};
}

struct Layout {
    int width;
    int height;
};

// Odd sizes leave partial MCUs at the right and bottom; 8 x 8 and 16 x 16 pictures are one MCU.
constexpr Layout kLayouts[] = {{203, 141}, {64, 48}, {37, 53}, {16, 16}, {8, 8}, {257, 17}};

// Regions in fractions of the picture: inside, across MCU borders at odd offsets, against each
// edge and corner, one pixel, the whole picture, and one reaching past the picture.
struct Region {
    const char* name;
    double x, y, width, height;
};
constexpr Region kRegions[] = {
    {"inside", 0.3, 0.3, 0.35, 0.3},        {"top left", 0.0, 0.0, 0.4, 0.5},
    {"bottom right", 0.55, 0.6, 0.45, 0.4}, {"right edge", 0.8, 0.2, 0.2, 0.3},
    {"bottom edge", 0.1, 0.9, 0.5, 0.1},    {"one pixel", 0.51, 0.47, 0, 0},
    {"whole", 0.0, 0.0, 1.0, 1.0},          {"past the picture", 0.7, 0.7, 0.9, 0.9},
};

PixelRect placed(const Region& region, const Layout& layout) {
    const int x = int(region.x * layout.width);
    const int y = int(region.y * layout.height);
    return {x, y, std::max(1, int(region.width * layout.width)),
            std::max(1, int(region.height * layout.height))};
}

TEST(JpegRegion, EveryShownPixelEqualsTheWholeOutput) {
    for (const ChromaSubsampling subsampling : kChromaSubsamplings)
        for (const bool progressive : {false, true})
            for (const Layout& layout : kLayouts) {
                const Picture picture = makePhotoLikePicture(layout.width, layout.height, 7);
                const JpegEncoding encoding(progressive, false, subsampling);
                for (const int quality : {5, 74, 100}) {
                    const Picture whole = decodeJpeg(encodeJpeg(picture, {quality, encoding}));
                    for (const Region& region : kRegions) {
                        const JpegRegion got =
                            encodeJpegRegion(picture, placed(region, layout), quality, encoding);
                        EXPECT_EQ(firstDifference(got, whole), "")
                            << subsamplingName(subsampling) << (progressive ? " progressive " : " baseline ")
                            << layout.width << "x" << layout.height << " q" << quality << " " << region.name;
                    }
                }
            }
}

TEST(JpegRegion, EncodesOnlyTheVisibleMcusAndOneAround) {
    // 4:2:0 on a 1000 x 800 picture: a region from (100, 50) of 200 x 100 pixels lies in the
    // MCUs from (96, 48) to (304, 160); one MCU more on each side.
    EXPECT_EQ(jpegRegionToEncode({100, 50, 200, 100}, 1000, 800, ChromaSubsampling::S420),
              (PixelRect{80, 32, 240, 144}));
    EXPECT_EQ(jpegRegionToEncode({100, 50, 200, 100}, 1000, 800, ChromaSubsampling::S444),
              (PixelRect{88, 40, 224, 120}));
    EXPECT_EQ(jpegRegionToEncode({100, 50, 200, 100}, 1000, 800, ChromaSubsampling::S422),
              (PixelRect{80, 40, 240, 120}));
    // At the picture's edges the margin stops there.
    EXPECT_EQ(jpegRegionToEncode({0, 790, 10, 10}, 1000, 800, ChromaSubsampling::S420),
              (PixelRect{0, 768, 32, 32}));
}

TEST(JpegRegion, EmptyAndOutsideRegionsGiveNothing) {
    const Picture picture = makePhotoLikePicture(40, 30, 3);
    for (const PixelRect rect :
         {PixelRect{0, 0, 0, 10}, PixelRect{50, 0, 10, 10}, PixelRect{-20, -20, 10, 10}}) {
        const JpegRegion got = encodeJpegRegion(picture, rect, 74, true);
        EXPECT_TRUE(got.rect.empty());
        EXPECT_TRUE(got.pixels.empty());
    }
}

TEST(JpegRegion, StopsWhenCancelled) {
    const Picture picture = makePhotoLikePicture(64, 64, 3);
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(encodeJpegRegion(picture, {0, 0, 64, 64}, 74, true, &cancel), Cancelled);
}

} // namespace
} // namespace vistrel

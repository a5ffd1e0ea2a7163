#include "core/jpeg_region.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

namespace {
int floorTo(int value, int step) {
    return value / step * step;
}
int ceilTo(int value, int step) {
    return (value + step - 1) / step * step;
}

Picture crop(const Picture& picture, const PixelRect& rect) {
    Picture part(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(part.row(y), picture.at(rect.x, rect.y + y), part.stride());
    return part;
}
} // namespace

int mcuWidth(ChromaSubsampling subsampling) {
    return subsampling == ChromaSubsampling::S444 ? 8 : 16;
}

int mcuHeight(ChromaSubsampling subsampling) {
    return subsampling == ChromaSubsampling::S420 ? 16 : 8;
}

PixelRect clipToPicture(PixelRect rect, int width, int height) {
    const int left = std::clamp(rect.x, 0, width);
    const int top = std::clamp(rect.y, 0, height);
    const int right = std::clamp(rect.x + std::max(rect.width, 0), 0, width);
    const int bottom = std::clamp(rect.y + std::max(rect.height, 0), 0, height);
    if (right <= left || bottom <= top)
        return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

PixelRect jpegRegionToEncode(PixelRect visible, int width, int height, ChromaSubsampling subsampling) {
    if (visible.empty())
        return visible;
    const int w = mcuWidth(subsampling);
    const int h = mcuHeight(subsampling);
    // The left and top edges stay on the whole picture's MCU grid, so every block of the part
    // holds the same pixels as the block of the whole picture; the right and bottom edges are
    // either on that grid or the picture's own edges, whose padding the encoder makes alike.
    const int left = std::max(0, floorTo(visible.x, w) - w);
    const int top = std::max(0, floorTo(visible.y, h) - h);
    const int right = std::min(width, ceilTo(visible.x + visible.width, w) + w);
    const int bottom = std::min(height, ceilTo(visible.y + visible.height, h) + h);
    return {left, top, right - left, bottom - top};
}

JpegRegion encodeJpegRegion(const Picture& picture, PixelRect visible, int quality,
                            const JpegEncoding& encoding, const std::atomic<bool>* cancel) {
    JpegRegion region;
    region.rect = clipToPicture(visible, picture.width(), picture.height());
    if (region.rect.empty())
        return region;
    const PixelRect encoded =
        jpegRegionToEncode(region.rect, picture.width(), picture.height(), encoding.subsampling);
    Bytes file;
    encodeJpeg(crop(picture, encoded), {quality, JpegEncoding(false, false, encoding.subsampling)}, file,
               cancel);
    Picture decoded;
    decodeJpeg(file, decoded, cancel);
    region.pixels = crop(decoded, {region.rect.x - encoded.x, region.rect.y - encoded.y, region.rect.width,
                                   region.rect.height});
    return region;
}

} // namespace vistrel

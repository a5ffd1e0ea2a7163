/*
 * Paints a picture of colour blocks, rearranges it as a camera would store it under an orientation
 * tag, and encodes it with matching EXIF data. A reader that applies the tag to a cameraJpeg file
 * should get uprightBlocks back, which blockCentreDifference can check within a tolerance for JPEG
 * loss. cameraMetadata builds a bulky metadata set without a picture, and withMetadata splices
 * such a set into an encoded file without touching its image data.
 */
#include "oriented_photos.h"

#include "core/jpeg_codec.h"
#include "core/photo_metadata.h"
#include "exif_fixtures.h"
#include "icc_profiles.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vistrel::test {

namespace {

constexpr int kBlock = 16;
constexpr int kAcross = 3, kDown = 2;

} // namespace

Picture uprightBlocks() {
    Picture p(kAcross * kBlock, kDown * kBlock);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // Blocks count 0..5 row by row, so 40 * index peaks at 200 and fits a byte.
            const int index = (y / kBlock) * kAcross + x / kBlock;
            std::uint8_t* px = p.at(x, y);
            px[0] = std::uint8_t(40 * index);
            px[1] = std::uint8_t(255 - 40 * index);
            px[2] = std::uint8_t(index % 2 ? 230 : 20);
        }
    return p;
}

Picture storedFor(const Picture& upright, int orientation) {
    enum Side { Top, Bottom, Left, Right };
    // Indexed by the tag value itself; entry 0 is only a filler that repeats orientation 1.
    static const Side rowSide[9] = {Top, Top, Top, Bottom, Bottom, Left, Right, Right, Left};
    static const Side columnSide[9] = {Left, Left, Right, Right, Left, Top, Top, Bottom, Bottom};
    const int W = upright.width(), H = upright.height();
    const Side row = rowSide[orientation], column = columnSide[orientation];
    const bool across = row == Top || row == Bottom; // stored rows run across the upright picture
    Picture stored(across ? W : H, across ? H : W);
    for (int sy = 0; sy < stored.height(); ++sy)
        for (int sx = 0; sx < stored.width(); ++sx) {
            // Finds the upright pixel for each stored one. For orientation 6 (row Right, column
            // Top) a 48 x 32 picture is stored as 32 x 48, and stored (0, 0) takes upright (47,
            // 0).
            int x, y;
            if (across) {
                y = row == Top ? sy : H - 1 - sy;
                x = column == Left ? sx : W - 1 - sx;
            } else {
                x = row == Left ? sy : W - 1 - sy;
                y = column == Top ? sx : H - 1 - sx;
            }
            std::copy_n(upright.at(x, y), 3, stored.at(sx, sy));
        }
    return stored;
}

int blockCentreDifference(const Picture& expected, const Picture& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height())
        return -1;
    int worst = 0;
    // Samples x at 8, 24, 40 and y at 8, 24, away from block edges where JPEG coding blends
    // neighbouring colours.
    for (int y = kBlock / 2; y < expected.height(); y += kBlock)
        for (int x = kBlock / 2; x < expected.width(); x += kBlock)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(expected.at(x, y)[c]) - int(actual.at(x, y)[c])));
    return worst;
}

Bytes cameraJpeg(const PhotoParts& parts) {
    const Picture stored = storedFor(uprightBlocks(), parts.orientation);
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Camera maker").shorts(0x0112, {std::uint16_t(parts.orientation)});
    // sub returns the nested directory, so both dimensions land there; they are the stored ones,
    // 32 x 48 for orientation 6.
    ifd0.sub(0x8769).shorts(0xA002, {std::uint16_t(stored.width())}).shorts(0xA003, {std::uint16_t(stored.height())});
    if (parts.gps)
        ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{60, 1}, {8, 1}, {4814, 100}});
    if (parts.thumbnail) {
        ifd0.ifd1 = std::make_unique<TiffDirectory>();
        ifd0.ifd1->ascii(0x010F, "Thumbnail maker");
    }
    PhotoMetadata metadata;
    metadata.icc = parts.icc;
    metadata.exif = ifd0.tiff();
    return encodeJpeg(stored, {95, false, &metadata});
}

PhotoMetadata cameraMetadata(int width, int height, int orientation) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Camera maker").ascii(0x0110, "Model 7").shorts(0x0112, {std::uint16_t(orientation)});
    ifd0.ascii(0x0132, "2026:07:14 10:12:31");
    TiffDirectory& exifDir = ifd0.sub(0x8769);
    exifDir.rationals(0x829A, {{1, 250}}).rationals(0x829D, {{28, 10}}).shorts(0x8827, {200});
    exifDir.ascii(0x9003, "2026:07:14 10:12:31").longs(0xA002, {std::uint32_t(width)});
    exifDir.longs(0xA003, {std::uint32_t(height)}).undefined(0x927C, std::string(10000, 'm'));
    ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{60, 1}, {8, 1}, {4814, 100}});
    ifd0.ifd1 = std::make_unique<TiffDirectory>();
    ifd0.ifd1->undefined(0x9999, std::string(10000, 't'));
    PhotoMetadata metadata;
    metadata.exif = ifd0.tiff();
    metadata.icc = adobeLikeProfile(1024);
    // The explicit length 29 keeps the literal's terminating zero, which is part of the XMP
    // signature.
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + std::string(4000, 'x');
    metadata.app1.emplace_back(xmp.begin(), xmp.end());
    metadata.comments.push_back(Bytes{'c', 'a', 'm'});
    return metadata;
}

Bytes withMetadata(ByteView jpeg, const PhotoMetadata& metadata) {
    // The segments as the encoder writes them, taken from a tiny encode that carries them.
    Picture dot(8, 8);
    dot.fill(0, 0, 0);
    const Bytes bare = encodeJpeg(dot, {50, false});
    const Bytes carrying = encodeJpeg(dot, {50, false, &metadata});
    // The start marker and the next marker take two bytes each; the length field counts itself, so
    // a length of 16 ends at byte 20.
    const std::size_t jfifEnd = 2 + 2 + (std::size_t(bare[4]) << 8 | bare[5]);
    // Both encodes share picture and settings, so the size difference is exactly the metadata
    // segments, which must directly follow the JFIF segment for this cut to work.
    const std::size_t segments = carrying.size() - bare.size();
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), carrying.begin() + std::ptrdiff_t(jfifEnd), carrying.begin() + std::ptrdiff_t(jfifEnd + segments));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace vistrel::test

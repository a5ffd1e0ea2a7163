#pragma once
// EXIF blocks made in the tests: a small TIFF writer (directories with entries and
// sub-directories behind pointer tags, either byte order) and a JPEG with the block in its APP1
// segment.
#include "core/bytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vistrel::test {

class TiffDirectory {
public:
    using Rational = std::pair<std::uint32_t, std::uint32_t>;

    TiffDirectory& ascii(std::uint16_t tag, const std::string& text); // NUL added
    TiffDirectory& undefined(std::uint16_t tag, const std::string& bytes);
    TiffDirectory& bytes(std::uint16_t tag, std::vector<std::uint8_t> values);
    TiffDirectory& shorts(std::uint16_t tag, std::vector<std::uint16_t> values);
    TiffDirectory& longs(std::uint16_t tag, std::vector<std::uint32_t> values);
    TiffDirectory& rationals(std::uint16_t tag, std::vector<Rational> values);
    TiffDirectory& srationals(std::uint16_t tag, std::vector<std::pair<std::int32_t, std::int32_t>> values);
    // An entry whose value is the offset of a new directory, returned for filling.
    TiffDirectory& sub(std::uint16_t tag);
    // An entry with a raw value field (a broken offset, a wrong type).
    TiffDirectory& raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t valueField);

    // The TIFF structure with this directory as IFD0 (and a thumbnail directory IFD1 holding
    // `ifd1Tag` as ASCII when given).
    Bytes tiff(bool bigEndian = false) const;

    struct Entry {
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::vector<std::uint8_t> data; // little-endian values; converted when written
        int unit = 1;
        std::unique_ptr<TiffDirectory> child;
        bool rawField = false;
        std::uint32_t field = 0;
    };
    std::vector<Entry> entries;
    std::unique_ptr<TiffDirectory> ifd1;
};

// A JPEG of a small picture with the block as "Exif" APP1 right after the start marker.
Bytes jpegWithExif(const Bytes& tiff);
// The JPEG with a segment (marker 0xE1 for APP1, 0xFE for COM ...) inserted right after the start
// marker; "Exif\0\0" is put before a TIFF block given to withExif.
Bytes withSegment(const Bytes& jpeg, std::uint8_t marker, const Bytes& payload);
Bytes withExif(const Bytes& jpeg, const Bytes& tiff);
// A JPEG of a small picture without any APP1 segment.
Bytes plainJpeg();

} // namespace vistrel::test

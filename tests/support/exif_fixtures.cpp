/*
 * Builds TIFF blocks byte by byte and splices them into JPEG files. The chained builder calls
 * merely collect entries in a tree, with values held little-endian; tiff() then measures the tree,
 * allocates a zeroed block of that size and has it filled recursively in the byte order asked for.
 * Offsets come from the same size sums as the allocation, so the measuring and the writing code
 * must be changed together.
 */
#include "exif_fixtures.h"

#include "core/jpeg_codec.h"
#include "core/picture.h"

namespace vistrel::test {

namespace {

// The two bytes must already exist in `b`. 0x0112 is stored as 01 12 when big, as 12 01 otherwise.
void put16(Bytes& b, std::size_t at, std::uint16_t v, bool big) {
    b[at] = std::uint8_t(big ? v >> 8 : v);
    b[at + 1] = std::uint8_t(big ? v : v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// Values of up to four bytes sit inside the entry itself and need no room here; longer ones are
// padded to an even length, so 5 bytes take 6.
std::size_t dataSize(const TiffDirectory::Entry& e) { return e.data.size() > 4 ? (e.data.size() + 1) & ~1u : 0; }

// Counts the 2-byte entry count, 12 bytes per entry, the 4-byte link and whatever hangs behind
// them. One entry with 6 bytes of data gives 2 + 12 + 4 + 6 = 24.
std::size_t totalSize(const TiffDirectory& d) {
    std::size_t size = 2 + 12 * d.entries.size() + 4;
    for (const auto& e : d.entries) {
        size += dataSize(e);
        if (e.child)
            size += totalSize(*e.child);
    }
    return size;
}

// Writes the directory at `at` (with its data and children behind it); the next-directory link
// is `next`.
void write(const TiffDirectory& d, Bytes& out, std::size_t at, bool big, std::uint32_t next) {
    put16(out, at, std::uint16_t(d.entries.size()), big);
    // First byte behind the link, where long values and children are placed in entry order. With
    // `at` 8 and two entries this is 38, and the link sits at 34.
    std::size_t free = at + 2 + 12 * d.entries.size() + 4;
    put32(out, free - 4, next, big);
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        const auto& e = d.entries[i];
        const std::size_t field = at + 2 + 12 * i;
        put16(out, field, e.tag, big);
        put16(out, field + 2, e.type, big);
        put32(out, field + 4, e.count, big);
        // The field is stored untouched, so it may point anywhere, even outside the block.
        if (e.rawField) {
            put32(out, field + 8, e.field, big);
            continue;
        }
        if (e.child) {
            put32(out, field + 8, std::uint32_t(free), big);
            write(*e.child, out, free, big, 0);
            // Must advance by exactly what the child occupied, or the next value would overlap it.
            free += totalSize(*e.child);
            continue;
        }
        // Short values start at the front of the field in both byte orders; bytes they leave over
        // stay zero from the allocation.
        std::size_t target = field + 8;
        if (e.data.size() > 4) {
            put32(out, field + 8, std::uint32_t(free), big);
            target = free;
            free += dataSize(e);
        }
        // Values are kept little-endian by unit; reverse each unit for big-endian blocks.
        for (std::size_t k = 0; k < e.data.size(); k += std::size_t(e.unit))
            for (int j = 0; j < e.unit; ++j)
                out[target + k + j] = big ? e.data[k + std::size_t(e.unit) - 1 - j] : e.data[k + j];
    }
}

// Entries keep the order of the calls: nothing sorts them by tag or drops duplicates. The
// reference is valid until the next entry is added to the same directory.
TiffDirectory::Entry& add(TiffDirectory& d, std::uint16_t tag, std::uint16_t type, std::uint32_t count, int unit) {
    d.entries.emplace_back();
    auto& e = d.entries.back();
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.unit = unit;
    return e;
}

void append32(std::vector<std::uint8_t>& data, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        data.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

// The count includes the NUL, so "abc" has count 4 and still fits in the entry.
TiffDirectory& TiffDirectory::ascii(std::uint16_t tag, const std::string& text) {
    auto& e = add(*this, tag, 2, std::uint32_t(text.size() + 1), 1);
    e.data.assign(text.begin(), text.end());
    e.data.push_back(0);
    return *this;
}

TiffDirectory& TiffDirectory::undefined(std::uint16_t tag, const std::string& bytes) {
    auto& e = add(*this, tag, 7, std::uint32_t(bytes.size()), 1);
    e.data.assign(bytes.begin(), bytes.end());
    return *this;
}

TiffDirectory& TiffDirectory::bytes(std::uint16_t tag, std::vector<std::uint8_t> values) {
    auto& e = add(*this, tag, 1, std::uint32_t(values.size()), 1);
    e.data = std::move(values);
    return *this;
}

TiffDirectory& TiffDirectory::shorts(std::uint16_t tag, std::vector<std::uint16_t> values) {
    auto& e = add(*this, tag, 3, std::uint32_t(values.size()), 2);
    for (std::uint16_t v : values) {
        e.data.push_back(std::uint8_t(v));
        e.data.push_back(std::uint8_t(v >> 8));
    }
    return *this;
}

TiffDirectory& TiffDirectory::longs(std::uint16_t tag, std::vector<std::uint32_t> values) {
    auto& e = add(*this, tag, 4, std::uint32_t(values.size()), 4);
    for (std::uint32_t v : values)
        append32(e.data, v);
    return *this;
}

// The count is in pairs, but the unit is 4 bytes: numerator and denominator are byte-swapped
// separately and keep their order.
TiffDirectory& TiffDirectory::rationals(std::uint16_t tag, std::vector<Rational> values) {
    auto& e = add(*this, tag, 5, std::uint32_t(values.size()), 4);
    for (const auto& [n, d] : values) {
        append32(e.data, n);
        append32(e.data, d);
    }
    return *this;
}

// The casts keep the two's complement bits, so -1 is stored as FF FF FF FF.
TiffDirectory& TiffDirectory::srationals(std::uint16_t tag, std::vector<std::pair<std::int32_t, std::int32_t>> values) {
    auto& e = add(*this, tag, 10, std::uint32_t(values.size()), 4);
    for (const auto& [n, d] : values) {
        append32(e.data, std::uint32_t(n));
        append32(e.data, std::uint32_t(d));
    }
    return *this;
}

// Returns the child, not this directory, so further chained calls fill the child. It lives on the
// heap, so the reference survives later additions to the parent.
TiffDirectory& TiffDirectory::sub(std::uint16_t tag) {
    auto& e = add(*this, tag, 4, 1, 4);
    e.child = std::make_unique<TiffDirectory>();
    return *e.child;
}

TiffDirectory& TiffDirectory::raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t valueField) {
    auto& e = add(*this, tag, type, count, 4);
    e.rawField = true;
    e.field = valueField;
    return *this;
}

// The header takes 8 bytes, IFD0 follows at offset 8 and IFD1 directly behind everything IFD0
// owns: with 24 bytes for IFD0, IFD1 starts at 32.
Bytes TiffDirectory::tiff(bool big) const {
    const std::size_t main = totalSize(*this);
    const std::size_t thumb = ifd1 ? totalSize(*ifd1) : 0;
    Bytes out(8 + main + thumb, 0);
    out[0] = out[1] = big ? 'M' : 'I';
    put16(out, 2, 42, big);
    put32(out, 4, 8, big);
    write(*this, out, 8, big, ifd1 ? std::uint32_t(8 + main) : 0);
    if (ifd1)
        write(*ifd1, out, 8 + main, big, 0);
    return out;
}

Bytes plainJpeg() {
    Picture picture(16, 8);
    picture.fill(40, 120, 200);
    return encodeJpeg(picture, {80, false});
}

Bytes jpegWithExif(const Bytes& tiff) {
    return withExif(plainJpeg(), tiff);
}

// Needs a JPEG of at least the two start marker bytes, and a payload of at most 65533 bytes,
// because the 16-bit length counts its own two bytes too. A payload of 300 gives 302, stored as 01
// 2E.
Bytes withSegment(const Bytes& jpeg, std::uint8_t marker, const Bytes& payload) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t length = 2 + payload.size();
    out.push_back(0xFF);
    out.push_back(marker);
    out.push_back(std::uint8_t(length >> 8));
    out.push_back(std::uint8_t(length));
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes withExif(const Bytes& jpeg, const Bytes& tiff) {
    Bytes payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return withSegment(jpeg, 0xE1, payload);
}

} // namespace vistrel::test

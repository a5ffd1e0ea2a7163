/*
 * Rebuilds a page's EXIF as a small TIFF structure of its own. readDirectory pulls entries out of
 * the file through Reader, with their values copied, and Writer lays them out again with new
 * offsets. exifOfTiffPage joins the two: it collects the page's chosen tags and both
 * sub-directories, writes the top directory with empty pointers, then appends each sub-directory
 * and fills in its pointer. Copied values are not byte-swapped, so Writer must use the file's byte
 * order.
 */
#include "core/tiff_exif.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vistrel {

namespace {

constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteropPointer = 0xA005;
constexpr std::uint16_t kMakerNote = 0x927C;
constexpr std::uint16_t kOrientation = 0x0112;
// The page's tags an EXIF block carries in its first directory beside Orientation.
constexpr std::uint16_t kPageTags[] = {0x010E, 0x010F, 0x0110, 0x011A, 0x011B, 0x0128, 0x0131, 0x0132, 0x013B, 0x8298};
// The most entries a directory is read with; real ones hold a few dozen.
constexpr std::size_t kMaxEntries = 1000;

struct Reader {
    ByteView bytes;
    bool little = true;
    std::optional<std::uint32_t> u16(std::size_t at) const {
        // Subtracting after the first test avoids at + 2, which could wrap for a huge at.
        if (at > bytes.size() || bytes.size() - at < 2)
            return std::nullopt;
        const std::uint8_t* p = bytes.data() + at;
        return little ? std::uint32_t(p[0] | p[1] << 8) : std::uint32_t(p[0] << 8 | p[1]);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        if (at > bytes.size() || bytes.size() - at < 4)
            return std::nullopt;
        const std::uint8_t* p = bytes.data() + at;
        return little ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
                      : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    }
};

std::size_t typeSize(std::uint32_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    // Unknown types have no size, and readDirectory leaves their entries out.
    default: return 0;
    }
}

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes value; // count x the type's size bytes, in the file's byte order
};

std::vector<Entry> readDirectory(const Reader& in, std::uint32_t offset) {
    std::vector<Entry> entries;
    const std::optional<std::uint32_t> count = in.u16(offset);
    if (!count || *count > kMaxEntries)
        return entries;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 3 is at 8 +
        // 2 + 36 = 46.
        const std::size_t at = std::size_t(offset) + 2 + 12 * std::size_t(i);
        const auto tag = in.u16(at), type = in.u16(at + 2), n = in.u32(at + 4);
        // Past the end of the file; later entries would lie further out still.
        if (!tag || !type || !n)
            break;
        const std::size_t size = typeSize(*type);
        // Dividing instead of multiplying keeps a huge count from overflowing the length.
        if (size == 0 || *n > in.bytes.size() / size)
            continue;
        const std::size_t length = size * *n;
        std::size_t from = at + 8;
        // Up to four bytes sit in the entry itself; three 16-bit numbers, 6 bytes, lie elsewhere
        // and the field holds their offset.
        if (length > 4) {
            const std::optional<std::uint32_t> where = in.u32(at + 8);
            if (!where || *where > in.bytes.size() || in.bytes.size() - *where < length)
                continue;
            from = *where;
        }
        Entry entry{std::uint16_t(*tag), std::uint16_t(*type), *n,
                    Bytes(in.bytes.begin() + std::ptrdiff_t(from), in.bytes.begin() + std::ptrdiff_t(from + length))};
        entries.push_back(std::move(entry));
    }
    return entries;
}

struct Writer {
    bool little = true;
    Bytes out;
    // Overwrites in place: out must already reach past at + 1.
    void u16(std::size_t at, std::uint32_t v) {
        out[at] = std::uint8_t(little ? v : v >> 8);
        out[at + 1] = std::uint8_t(little ? v >> 8 : v);
    }
    void u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + std::size_t(i)] = std::uint8_t(v >> (little ? 8 * i : 8 * (3 - i)));
    }
    // Appends a directory and its values; returns the positions of the entries' value fields.
    std::vector<std::size_t> directory(const std::vector<Entry>& entries) {
        const std::size_t start = out.size();
        // The last 4 bytes stay 0: no further directory follows. Short values are padded by the
        // same zeros.
        out.resize(start + 2 + 12 * entries.size() + 4, 0);
        u16(start, std::uint32_t(entries.size()));
        std::vector<std::size_t> fields;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::size_t at = start + 2 + 12 * i;
            u16(at, e.tag);
            u16(at + 2, e.type);
            u32(at + 4, e.count);
            fields.push_back(at + 8);
            if (e.value.size() <= 4) {
                std::copy(e.value.begin(), e.value.end(), out.begin() + std::ptrdiff_t(at + 8));
            } else {
                // TIFF wants values to begin at even offsets.
                if (out.size() % 2)
                    out.push_back(0);
                // Offsets count from the start of out, so the header must be there before the
                // first directory.
                u32(at + 8, std::uint32_t(out.size()));
                out.insert(out.end(), e.value.begin(), e.value.end());
            }
        }
        return fields;
    }
};

} // namespace

Bytes exifOfTiffPage(ByteView tiff, int orientation) {
    if (tiff.size() < 8 || tiff.size() > 0xFFFFFFFFu)
        return {};
    Reader in{tiff, tiff[0] == 'I'};
    // Checks the full signature, so a BigTIFF file, with 43 instead of 42, gives nothing.
    if (!(std::memcmp(tiff.data(), "II*\0", 4) == 0 || std::memcmp(tiff.data(), "MM\0*", 4) == 0))
        return {};
    const std::optional<std::uint32_t> first = in.u32(4);
    if (!first)
        return {};
    const std::vector<Entry> page = readDirectory(in, *first);
    std::vector<Entry> top;
    std::vector<Entry> exif, gps;
    for (const Entry& e : page) {
        if ((e.tag == kExifPointer || e.tag == kGpsPointer) && e.value.size() == 4) {
            const Reader value{ByteView(e.value.data(), 4), in.little};
            std::vector<Entry> sub = readDirectory(in, *value.u32(0));
            // Maker notes often hold offsets into the file they came from, which break when moved;
            // the pointer tags would lead to directories that are not copied.
            std::erase_if(sub, [](const Entry& s) { return s.tag == kMakerNote || s.tag == kInteropPointer || s.tag == kExifPointer || s.tag == kGpsPointer; });
            (e.tag == kExifPointer ? exif : gps) = std::move(sub);
        } else if (std::find(std::begin(kPageTags), std::end(kPageTags), e.tag) != std::end(kPageTags)) {
            top.push_back(e);
        }
    }
    if (exif.empty() && gps.empty())
        return {};
    Writer out{in.little, {}};
    Entry orient{kOrientation, 3, 1, Bytes(2)};
    // The buffer serves as scratch to put the number into the file's byte order; assign below
    // clears it.
    out.out.resize(2);
    out.u16(0, std::uint32_t(std::clamp(orientation, 1, 8)));
    orient.value = out.out;
    top.push_back(orient);
    if (!exif.empty())
        top.push_back(Entry{kExifPointer, 4, 1, Bytes(4)});
    if (!gps.empty())
        top.push_back(Entry{kGpsPointer, 4, 1, Bytes(4)});
    // TIFF wants tags in rising order, and Orientation may have been appended behind higher ones.
    std::sort(top.begin(), top.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    out.out.assign(8, 0);
    std::memcpy(out.out.data(), in.little ? "II*\0" : "MM\0*", 4);
    out.u32(4, 8);
    const std::vector<std::size_t> fields = out.directory(top);
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (top[i].tag != kExifPointer && top[i].tag != kGpsPointer)
            continue;
        if (out.out.size() % 2)
            out.out.push_back(0);
        // top and fields run in step. The offset is taken before directory appends, when out's end
        // is where the sub-directory will begin.
        out.u32(fields[i], std::uint32_t(out.out.size()));
        out.directory(top[i].tag == kExifPointer ? exif : gps);
    }
    return out.out;
}

} // namespace vistrel

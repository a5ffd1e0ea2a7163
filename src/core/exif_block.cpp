#include "core/exif_block.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kImageWidth = 0x0100;
constexpr std::uint16_t kImageLength = 0x0101;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteropPointer = 0xA005;
constexpr std::uint16_t kPixelXDimension = 0xA002;
constexpr std::uint16_t kPixelYDimension = 0xA003;
constexpr std::uint16_t kThumbnailOffset = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kIfd = 13;

// More entries than any real directory holds; a count beyond it is a broken block.
constexpr std::uint32_t kMaxEntries = 1000;

std::uint32_t typeSize(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0; // unknown: the value is left alone
    }
}

struct Region {
    std::size_t begin;
    std::size_t end;
};

struct Entry {
    std::size_t at; // offset of the 12-byte entry
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::size_t data; // offset of the value (inside the entry when it fits in four bytes)
    std::size_t size; // bytes of the value
};

struct Directory {
    std::size_t at = 0;
    std::vector<Entry> entries;
    std::size_t end() const { return at + 2 + 12 * entries.size() + 4; }
    const Entry* find(std::uint16_t tag) const {
        for (const Entry& e : entries)
            if (e.tag == tag)
                return &e;
        return nullptr;
    }
};

class Block {
public:
    explicit Block(Bytes& bytes) : b_(bytes) {}

    bool readHeader() {
        if (b_.size() < 8)
            return false;
        if (b_[0] == 'I' && b_[1] == 'I')
            little_ = true;
        else if (b_[0] == 'M' && b_[1] == 'M')
            little_ = false;
        else
            return false;
        return u16(2) == 42;
    }

    std::uint16_t u16(std::size_t at) const {
        return little_ ? std::uint16_t(b_[at] | b_[at + 1] << 8) : std::uint16_t(b_[at] << 8 | b_[at + 1]);
    }
    std::uint32_t u32(std::size_t at) const {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(b_[at + std::size_t(i)]) << (little_ ? 8 * i : 24 - 8 * i);
        return v;
    }
    void put16(std::size_t at, std::uint16_t v) {
        b_[at] = std::uint8_t(little_ ? v : v >> 8);
        b_[at + 1] = std::uint8_t(little_ ? v >> 8 : v);
    }
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b_[at + std::size_t(i)] = std::uint8_t(v >> (little_ ? 8 * i : 24 - 8 * i));
    }

    bool fits(std::size_t at, std::size_t size) const { return at <= b_.size() && size <= b_.size() - at; }

    // The directory at `offset`, or nothing when its table or a value of a known type lies
    // outside the block.
    std::optional<Directory> directory(std::uint32_t offset) const {
        if (offset < 8 || !fits(offset, 2))
            return std::nullopt;
        const std::uint32_t count = u16(offset);
        if (count > kMaxEntries || !fits(std::size_t(offset) + 2, 12 * std::size_t(count) + 4))
            return std::nullopt;
        Directory d;
        d.at = offset;
        for (std::uint32_t i = 0; i < count; ++i) {
            Entry e{};
            e.at = std::size_t(offset) + 2 + 12 * std::size_t(i);
            e.tag = u16(e.at);
            e.type = u16(e.at + 2);
            e.count = u32(e.at + 4);
            e.size = std::size_t(typeSize(e.type)) * e.count;
            e.data = e.at + 8;
            if (e.size > 4) {
                e.data = u32(e.at + 8);
                if (!fits(e.data, e.size))
                    return std::nullopt;
            }
            d.entries.push_back(e);
        }
        return d;
    }

    std::uint32_t next(const Directory& d) const { return u32(d.at + 2 + 12 * d.entries.size()); }
    std::uint32_t pointer(const Entry& e) const { return u32(e.at + 8); }
    static bool isPointer(const Entry& e) { return (e.type == kLong || e.type == kIfd) && e.count == 1; }

    void blank(Region r) {
        r.end = std::min(r.end, b_.size());
        if (r.begin < r.end)
            std::memset(b_.data() + r.begin, 0, r.end - r.begin);
    }

    // Sets a one-value SHORT or LONG entry; a value beyond a SHORT makes the entry a LONG.
    void setNumber(const Entry& e, std::uint32_t value) {
        const std::uint16_t type = (e.type == kShort && value <= 0xFFFF) ? kShort : kLong;
        put16(e.at + 2, type);
        put32(e.at + 4, 1);
        put32(e.at + 8, 0);
        if (type == kShort)
            put16(e.at + 8, std::uint16_t(value));
        else
            put32(e.at + 8, value);
    }

    bool little() const { return little_; }
    Bytes& bytes() { return b_; }

private:
    Bytes& b_;
    bool little_ = true;
};

// The table and every value stored outside it.
void addRegions(const Directory& d, std::vector<Region>& out) {
    out.push_back({d.at, d.end()});
    for (const Entry& e : d.entries)
        if (e.size > 4)
            out.push_back({e.data, e.data + e.size});
}

} // namespace

int exifOrientation(ByteView tiff) {
    Bytes copy(tiff.begin(), tiff.end());
    Block block(copy);
    if (!block.readHeader())
        return 1;
    const std::optional<Directory> ifd0 = block.directory(block.u32(4));
    if (!ifd0)
        return 1;
    const Entry* e = ifd0->find(kOrientation);
    if (!e || e->type != kShort || e->count < 1)
        return 1;
    const int value = block.u16(e->data);
    return value >= 1 && value <= 8 ? value : 1;
}

namespace {

std::optional<Bytes> rewriteOnce(ByteView tiff, const ExifRewrite& how) {
    Bytes out(tiff.begin(), tiff.end());
    Block block(out);
    if (!block.readHeader())
        return std::nullopt;
    std::optional<Directory> ifd0 = block.directory(block.u32(4));
    if (!ifd0)
        return std::nullopt;

    // The directories that stay, each read once.
    std::set<std::size_t> seen{ifd0->at};
    std::vector<Region> kept{{0, 8}}, dropped; // the header always stays
    addRegions(*ifd0, kept);
    const auto follow = [&](const Directory& from, std::uint16_t tag) -> std::optional<std::optional<Directory>> {
        const Entry* e = from.find(tag);
        if (!e || !Block::isPointer(*e))
            return std::optional<Directory>(); // no such directory: fine
        const std::uint32_t offset = block.pointer(*e);
        if (!seen.insert(offset).second)
            return std::nullopt; // a loop
        std::optional<Directory> d = block.directory(offset);
        if (!d)
            return std::nullopt;
        return d;
    };

    auto exifDir = follow(*ifd0, kExifPointer);
    if (!exifDir)
        return std::nullopt;
    std::optional<Directory> interop;
    if (*exifDir) {
        addRegions(**exifDir, kept);
        auto found = follow(**exifDir, kInteropPointer);
        if (!found)
            return std::nullopt;
        interop = *found;
        if (interop)
            addRegions(*interop, kept);
    }
    auto gps = follow(*ifd0, kGpsPointer);
    if (!gps)
        return std::nullopt;
    if (*gps)
        addRegions(**gps, how.dropGps ? dropped : kept);

    // The thumbnail directory goes with its picture; a broken one is simply dropped.
    if (const std::uint32_t next = block.next(*ifd0); next != 0 && !seen.count(next)) {
        if (const std::optional<Directory> ifd1 = block.directory(next)) {
            addRegions(*ifd1, dropped);
            const Entry* offset = ifd1->find(kThumbnailOffset);
            const Entry* length = ifd1->find(kThumbnailLength);
            if (offset && length && offset->size <= 4 && length->size <= 4) {
                const std::size_t at = offset->type == kShort ? block.u16(offset->data) : block.u32(offset->data);
                const std::size_t size = length->type == kShort ? block.u16(length->data) : block.u32(length->data);
                if (block.fits(at, size))
                    dropped.push_back({at, at + size});
            }
        }
    }

    for (const Region& r : dropped)
        block.blank(r);
    // Kept values may share bytes with dropped ones (a broken or crafted block): they win.
    if (!dropped.empty()) {
        Bytes original(tiff.begin(), tiff.end());
        for (const Region& r : kept)
            for (const Region& d : dropped) {
                const std::size_t begin = std::max(r.begin, d.begin), end = std::min(r.end, d.end);
                if (begin < end)
                    std::memcpy(out.data() + begin, original.data() + begin, end - begin);
            }
    }

    // Changes that move nothing.
    if (const Entry* e = ifd0->find(kOrientation))
        block.setNumber(*e, 1);
    if (const Entry* e = ifd0->find(kImageWidth))
        block.setNumber(*e, how.width);
    if (const Entry* e = ifd0->find(kImageLength))
        block.setNumber(*e, how.height);
    if (*exifDir) {
        if (const Entry* e = (*exifDir)->find(kPixelXDimension))
            block.setNumber(*e, how.width);
        if (const Entry* e = (*exifDir)->find(kPixelYDimension))
            block.setNumber(*e, how.height);
    }
    block.put32(ifd0->at + 2 + 12 * ifd0->entries.size(), 0); // IFD1 unlinked

    // The GPS pointer entries leave IFD0 (a broken block may hold more than one): the entries
    // behind them and the next link move up, and the freed entries at the table's end are
    // blanked. Nothing else moves.
    if (how.dropGps) {
        std::size_t to = ifd0->at + 2;
        std::size_t left = 0;
        for (const Entry& e : ifd0->entries) {
            if (e.tag == kGpsPointer)
                continue;
            std::memmove(out.data() + to, out.data() + e.at, 12);
            to += 12;
            ++left;
        }
        if (left < ifd0->entries.size()) {
            block.put32(to, 0); // the next link, IFD1 unlinked
            std::memset(out.data() + to + 4, 0, ifd0->end() - (to + 4));
            block.put16(ifd0->at, std::uint16_t(left));
        }
    }

    // Cut off what lies behind the last kept byte when only dropped bytes are there, so the
    // block does not carry a blanked thumbnail around.
    std::size_t keptEnd = 8;
    for (const Region& r : kept)
        keptEnd = std::max(keptEnd, r.end);
    if (keptEnd < out.size()) {
        std::sort(dropped.begin(), dropped.end(), [](const Region& a, const Region& b) { return a.begin < b.begin; });
        std::size_t covered = keptEnd;
        for (const Region& r : dropped) {
            if (r.begin > covered + 1) // one byte of padding between values is usual
                break;
            covered = std::max(covered, r.end);
        }
        if (covered >= out.size())
            out.resize(keptEnd + (keptEnd & 1)); // values start on even offsets
    }
    return out;
}

} // namespace

std::optional<Bytes> rewriteExif(ByteView tiff, const ExifRewrite& how) {
    std::optional<Bytes> out = rewriteOnce(tiff, how);
    // A block whose parts overlap (only made by hand) may not survive the entries moving up;
    // what comes out must read as well as what went in and be final (rewriting it again
    // changes nothing), or none of it is copied.
    if (out) {
        const std::optional<Bytes> again = rewriteOnce(*out, how);
        if (!again || *again != *out)
            return std::nullopt;
    }
    return out;
}

} // namespace vistrel

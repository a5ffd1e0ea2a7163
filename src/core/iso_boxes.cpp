/*
 * Walks the file's meta box by hand to collect three kinds of size claim, without decoding a
 * picture. Two walks go over the property boxes in iprp/ipco: one takes the ispe fields as they
 * stand, the other digs sequence parameter sets out of hvcC and parses them bit by bit. The third
 * finds grid and overlay items in iinf, locates their bytes through iloc and reads the canvas size
 * there. A failed read clears a sticky ok flag in Reader and BitReader, so callers read several
 * fields in a row and test ok before using them. The entry points share no state.
 */
#include "core/iso_boxes.h"

#include "core/media_items.h"
#include "core/picture.h"

#include <cstring>
#include <vector>

namespace vistrel {

namespace {

// Big-endian, as box fields are: the bytes 01 02 give 1 * 256 + 2 = 258. Zero bytes give 0, which
// the optional fields of iloc rely on.
std::uint64_t readBig(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// A cursor over a box's content that refuses to read past its end.
struct Reader {
    ByteView bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t read(std::size_t size) {
        // Testing at first keeps the subtraction from wrapping, since a Reader may be started
        // beyond the end of its bytes. Comparing size with what is left also avoids a sum that
        // could overflow.
        if (!ok || at > bytes.size() || size > bytes.size() - at) {
            ok = false;
            return 0;
        }
        const std::uint64_t value = readBig(bytes.data() + at, size);
        at += size;
        return value;
    }
};

std::optional<ByteView> metaContent(ByteView file) {
    const std::optional<ByteView> meta = childMediaBox(file, "meta");
    if (!meta || meta->size() < 4)
        return std::nullopt;
    return meta->subspan(4); // after version and flags
}

// The items whose type (in iinf) is a grid or an overlay: their ID, and whether an overlay.
std::vector<std::pair<std::uint32_t, bool>> derivedItems(ByteView meta) {
    std::vector<std::pair<std::uint32_t, bool>> items;
    const std::optional<ByteView> iinf = childMediaBox(meta, "iinf");
    // Six bytes are version, flags and the shortest entry count. A later version has a 4-byte
    // count, so the ok test below still has to catch a box of 6 or 7 bytes.
    if (!iinf || iinf->size() < 6)
        return items;
    Reader i{*iinf};
    const std::uint64_t iinfVersion = i.read(1);
    i.read(3);
    i.read(iinfVersion == 0 ? 2 : 4); // entry count: the boxes themselves are walked
    if (!i.ok)
        return items;
    ByteView entries = iinf->subspan(i.at);
    while (const std::optional<MediaBox> box = nextMediaBox(entries)) {
        if (!box->is("infe"))
            continue;
        Reader e{box->content};
        const std::uint64_t infeVersion = e.read(1);
        e.read(3);
        // Entries before version 2 carry no four-character item type, so they cannot name a grid
        // or an overlay.
        if (infeVersion < 2)
            continue;
        const std::uint32_t id = std::uint32_t(e.read(infeVersion == 2 ? 2 : 4));
        e.read(2); // protection index
        // In version 2 the type starts at byte 8 (1 + 3 + 2 + 2), so the content needs at least 12
        // bytes; version 3 has a 4-byte ID and needs 14.
        if (!e.ok || e.at + 4 > box->content.size())
            continue;
        const ByteView type = box->content.subspan(e.at, 4);
        if (std::memcmp(type.data(), "grid", 4) == 0)
            items.emplace_back(id, false);
        else if (std::memcmp(type.data(), "iovl", 4) == 0)
            items.emplace_back(id, true);
    }
    return items;
}

// The bytes of an item, as its iloc entry places them (in the idat box or in the file), when
// they are one extent.
std::optional<ByteView> itemData(ByteView file, ByteView meta, std::uint32_t item) {
    const std::optional<ByteView> iloc = childMediaBox(meta, "iloc");
    if (!iloc)
        return std::nullopt;
    Reader r{*iloc};
    const std::uint64_t version = r.read(1);
    r.read(3);
    const std::uint64_t sizes = r.read(2);
    // Each 4-bit field gives the width in bytes of a later field: 0x4400 means 4-byte offsets,
    // 4-byte lengths and no base offset. A width of 0 makes read return 0 without moving the
    // cursor.
    const std::size_t offsetSize = std::size_t(sizes >> 12 & 15), lengthSize = std::size_t(sizes >> 8 & 15);
    const std::size_t baseSize = std::size_t(sizes >> 4 & 15), indexSize = version >= 1 ? std::size_t(sizes & 15) : 0;
    const std::uint64_t count = r.read(version < 2 ? 2 : 4);
    for (std::uint64_t n = 0; r.ok && n < count; ++n) {
        const std::uint64_t id = r.read(version < 2 ? 2 : 4);
        const std::uint64_t method = version >= 1 ? r.read(2) & 15 : 0;
        r.read(2); // data reference index
        const std::uint64_t base = r.read(baseSize);
        const std::uint64_t extents = r.read(2);
        std::uint64_t offset = 0, length = 0;
        // Entries have no length of their own, so each extent must be read, even for other items,
        // to reach the next entry. Only the first is kept, because an item in several extents is
        // turned down below.
        for (std::uint64_t x = 0; r.ok && x < extents; ++x) {
            r.read(indexSize);
            const std::uint64_t o = r.read(offsetSize), l = r.read(lengthSize);
            if (x == 0)
                offset = o, length = l;
        }
        if (!r.ok || id != item)
            continue;
        if (extents != 1)
            return std::nullopt;
        ByteView from = file;
        // Method 1 counts offsets from the start of the idat content, method 0 from the start of
        // the file. Any other method gives no data.
        if (method == 1) {
            const std::optional<ByteView> idat = childMediaBox(meta, "idat");
            if (!idat)
                return std::nullopt;
            from = *idat;
        } else if (method != 0) {
            return std::nullopt;
        }
        const std::uint64_t start = base + offset;
        // Compares against the bytes left rather than adding: with 100 bytes, start 90 and length
        // 20, 20 > 10 refuses the item.
        if (start > from.size() || length > from.size() - start)
            return std::nullopt;
        // A length of 0 stands for everything up to the end of the source.
        return from.subspan(std::size_t(start), length == 0 ? from.size() - std::size_t(start) : std::size_t(length));
    }
    return std::nullopt;
}

// The bits of an HEVC parameter set's payload, emulation prevention bytes (00 00 03) left out.
struct BitReader {
    Bytes bytes;
    std::size_t bit = 0;
    bool ok = true;
    explicit BitReader(ByteView nal) {
        int zeros = 0;
        for (std::uint8_t b : nal) {
            // The bytes 00 00 03 01 are kept as 00 00 01. The zero count restarts after a dropped
            // 03, so the next such run is recognised on its own.
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            bytes.push_back(b);
        }
    }
    // Counts above 64 serve only to skip: the high bits are shifted out of value, but the position
    // still moves by the full count.
    std::uint64_t bits(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit >= bytes.size() * 8) {
                ok = false;
                return 0;
            }
            value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
            ++bit;
        }
        return value;
    }
    // An unsigned Exp-Golomb number; at most 32 leading zeros.
    std::uint64_t ue() {
        int zeros = 0;
        while (ok && bits(1) == 0)
            if (++zeros > 32) {
                ok = false;
                return 0;
            }
        // For the bits 00101 there are two leading zeros, the loop consumes the 1, and the result
        // is 4 - 1 + 1 = 4.
        return (std::uint64_t(1) << zeros) - 1 + bits(zeros);
    }
};

// The picture size of an HEVC sequence parameter set (its NAL unit, header included).
std::optional<std::pair<std::int64_t, std::int64_t>> spsSize(ByteView nal) {
    if (nal.size() < 3)
        return std::nullopt;
    BitReader r(nal.subspan(2));
    r.bits(4); // video parameter set id
    // Three bits give at most 7, so the flag arrays of 8 are large enough.
    const int subLayers = int(r.bits(3));
    r.bits(1);
    r.bits(96); // the general profile, tier and level
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = r.bits(1) != 0;
        levelPresent[i] = r.bits(1) != 0;
    }
    // When there are sub-layers, their flag pairs are padded to eight: with 2 of them, 4 flag bits
    // and 6 * 2 filler bits make 16. Without this skip every later field would be read from the
    // wrong position.
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i)
            r.bits(2);
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            r.bits(88);
        if (levelPresent[i])
            r.bits(8);
    }
    r.ue(); // sequence parameter set id
    // Only chroma format 3 is followed by one more flag, which must be consumed before the width.
    if (r.ue() == 3) // chroma format
        r.bits(1);
    const std::uint64_t width = r.ue(), height = r.ue();
    if (!r.ok)
        return std::nullopt;
    return std::pair{std::int64_t(width), std::int64_t(height)};
}

} // namespace

std::pair<std::int64_t, std::int64_t> largestClaimedSize(ByteView file) {
    std::pair<std::int64_t, std::int64_t> largest{0, 0};
    const std::optional<ByteView> meta = metaContent(file);
    const std::optional<ByteView> iprp = meta ? childMediaBox(*meta, "iprp") : std::nullopt;
    const std::optional<ByteView> ipco = iprp ? childMediaBox(*iprp, "ipco") : std::nullopt;
    if (!ipco)
        return largest;
    ByteView properties = *ipco;
    while (const std::optional<MediaBox> box = nextMediaBox(properties)) {
        if (!box->is("ispe") || box->content.size() < 12)
            continue;
        const std::int64_t width = std::int64_t(readBig(box->content.data() + 4, 4));
        const std::int64_t height = std::int64_t(readBig(box->content.data() + 8, 4));
        // Returning here also keeps the area product below to sides within kMaxSide.
        if (width > Picture::kMaxSide || height > Picture::kMaxSide)
            return {width, height};
        if (width * height > largest.first * largest.second)
            largest = {width, height};
    }
    return largest;
}

std::pair<std::int64_t, std::int64_t> largestHevcSize(ByteView file) {
    std::pair<std::int64_t, std::int64_t> largest{0, 0};
    const std::optional<ByteView> meta = metaContent(file);
    const std::optional<ByteView> iprp = meta ? childMediaBox(*meta, "iprp") : std::nullopt;
    const std::optional<ByteView> ipco = iprp ? childMediaBox(*iprp, "ipco") : std::nullopt;
    if (!ipco)
        return largest;
    ByteView properties = *ipco;
    while (const std::optional<MediaBox> box = nextMediaBox(properties)) {
        if (!box->is("hvcC"))
            continue;
        // 22 bytes of configuration, the number of arrays, then each array's NAL unit type,
        // count and units (each after its 16-bit length).
        Reader r{box->content, 22};
        // A box with 22 bytes of content or fewer makes this read fail and return 0, so the loop
        // does not run.
        const std::uint64_t arrays = r.read(1);
        for (std::uint64_t a = 0; r.ok && a < arrays; ++a) {
            const std::uint64_t type = r.read(1) & 0x3F;
            const std::uint64_t units = r.read(2);
            for (std::uint64_t u = 0; r.ok && u < units; ++u) {
                const std::size_t length = std::size_t(r.read(2));
                // While ok holds, r.at is at most the content size, so the subtraction cannot
                // wrap.
                if (!r.ok || length > box->content.size() - r.at)
                    break;
                if (type == 33)
                    if (const auto size = spsSize(box->content.subspan(r.at, length))) {
                        if (size->first > Picture::kMaxSide || size->second > Picture::kMaxSide)
                            return *size;
                        if (size->first * size->second > largest.first * largest.second)
                            largest = *size;
                    }
                r.at += length;
            }
        }
    }
    return largest;
}

CanvasClaim derivedCanvasClaim(ByteView file) {
    CanvasClaim claim;
    const std::optional<ByteView> meta = metaContent(file);
    if (!meta)
        return claim;
    for (const auto& [item, overlay] : derivedItems(*meta)) {
        claim.any = true;
        const std::optional<ByteView> data = itemData(file, *meta, item);
        // Also reached when the item has no iloc entry, several extents or an unsupported
        // construction method: the canvas size is then unknown, not absent.
        if (!data) {
            claim.readable = false;
            return claim;
        }
        // A grid: version, flags (bit 0: 32-bit sizes), rows - 1, columns - 1, then the size.
        // An overlay: version, flags (the same bit), four 16-bit fill values, then the size.
        Reader r{*data};
        r.read(1);
        const std::uint64_t flags = r.read(1);
        r.read(overlay ? 8 : 2);
        const std::size_t size = (flags & 1) ? 4 : 2;
        const std::int64_t width = std::int64_t(r.read(size)), height = std::int64_t(r.read(size));
        if (!r.ok) {
            claim.readable = false;
            return claim;
        }
        if (width > Picture::kMaxSide || height > Picture::kMaxSide) {
            claim.width = width; // refused whatever else the file claims
            claim.height = height;
            return claim;
        }
        // With >= a canvas of zero area is recorded too: 0 x 500 replaces the initial 0 x 0. Among
        // equal areas the last one stays.
        if (width * height >= claim.width * claim.height) {
            claim.width = width;
            claim.height = height;
        }
    }
    return claim;
}

} // namespace vistrel

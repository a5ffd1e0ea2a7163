/*
 * Walks the nested boxes of a HEIF or AVIF file and adds up how many of its bytes hold the coded
 * data of the main picture and its auxiliary pictures, without decoding anything. nextMediaBox
 * cuts one box at a time off the front of a view, and FieldReader reads the fields inside.
 * readPictureItems finds the tables in the meta box, lets three readers fill one map keyed by item
 * id, then follows the primary item to its parts and merges their extents. When a needed table is
 * absent or an item cannot be placed, it returns early without setting found.
 */
#include "core/media_items.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

// Big-endian fields read one after another; once a read runs past the end every later one
// gives 0 and ok() is false.
class FieldReader {
public:
    explicit FieldReader(ByteView bytes) : bytes_(bytes) {}

    // Clamping the position keeps the subtraction from wrapping below zero. A size of 0 gives 0
    // and moves nothing, which readLocations relies on for fields that are absent. The bytes 01 02
    // give 0x102; for a size above 8 the earliest bytes are shifted out and the last 8 remain.
    std::uint64_t read(unsigned size) {
        if (size > bytes_.size() - std::min(at_, bytes_.size()) || !ok_) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = value << 8 | bytes_[at_ + i];
        at_ += size;
        return value;
    }
    std::uint32_t u8() { return std::uint32_t(read(1)); }
    std::uint32_t u16() { return std::uint32_t(read(2)); }
    std::uint32_t u32() { return std::uint32_t(read(4)); }
    void skip(std::size_t size) {
        if (size > bytes_.size() - std::min(at_, bytes_.size()))
            ok_ = false;
        else
            at_ += size;
    }
    bool ok() const { return ok_; }
    // Empty after a failed read, so a loop over the boxes that follow ends at once.
    ByteView rest() const { return ok_ ? bytes_.subspan(at_) : ByteView{}; }

private:
    ByteView bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

struct Extent {
    // The range is half-open: end is the first byte after the data, and the length is end - start.
    std::uint64_t start, end; // in the file
};

struct Item {
    // Stays zero for an item that no infe entry describes, and such an item counts as not derived.
    char type[4] = {0, 0, 0, 0};
    bool located = false;    // its data is in this file, at the extents
    std::vector<Extent> extents;
    std::vector<std::uint32_t> parts; // dimg references: the pictures it is derived from
};

using Items = std::unordered_map<std::uint32_t, Item>;

bool isDerived(const Item& item) {
    return std::memcmp(item.type, "grid", 4) == 0 || std::memcmp(item.type, "iovl", 4) == 0 ||
           std::memcmp(item.type, "iden", 4) == 0;
}

// Records the four-character type of each item, which later tells coded pictures from derived
// ones. Looking up an id creates the item if no other table has named it yet, so the three readers
// do not depend on their order. A repeated id keeps the last type.
void readItemInfo(ByteView iinf, Items& items) {
    FieldReader header(iinf);
    const std::uint32_t version = header.u8();
    header.skip(3);
    header.read(version == 0 ? 2 : 4); // entry count: the boxes follow
    ByteView entries = header.rest();
    while (const std::optional<MediaBox> box = nextMediaBox(entries)) {
        if (!box->is("infe"))
            continue;
        FieldReader infe(box->content);
        const std::uint32_t infeVersion = infe.u8();
        infe.skip(3);
        if (infeVersion < 2)
            continue; // no item type
        const std::uint32_t id = infeVersion == 2 ? infe.u16() : infe.u32();
        infe.skip(2); // protection index
        const std::uint32_t type = infe.u32();
        // Tested before the map is touched, so an entry cut short does not create or change an
        // item.
        if (!infe.ok())
            continue;
        Item& item = items[id];
        // Puts the number back into file order: 0x67726964 gives g, r, i, d.
        for (int i = 0; i < 4; ++i)
            item.type[i] = char(type >> (24 - 8 * i));
    }
}

// Returns the (alpha or other auxiliary item, the item it belongs to) pairs of auxl references.
std::vector<std::pair<std::uint32_t, std::uint32_t>> readReferences(ByteView iref, Items& items) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> auxiliary;
    FieldReader header(iref);
    // Version 0 has 16-bit item ids and later ones 32-bit; the width holds for every reference in
    // the box.
    const unsigned idSize = header.u8() == 0 ? 2 : 4;
    header.skip(3);
    ByteView references = header.rest();
    while (const std::optional<MediaBox> box = nextMediaBox(references)) {
        const bool parts = box->is("dimg"), aux = box->is("auxl");
        if (!parts && !aux)
            continue;
        FieldReader ref(box->content);
        const std::uint32_t from = std::uint32_t(ref.read(idSize));
        const std::uint32_t count = ref.u16();
        for (std::uint32_t i = 0; i < count && ref.ok(); ++i) {
            const std::uint32_t to = std::uint32_t(ref.read(idSize));
            // A failed read gives 0, which must not be kept as a reference to item 0.
            if (!ref.ok())
                break;
            if (parts)
                items[from].parts.push_back(to);
            else
                auxiliary.emplace_back(from, to);
        }
    }
    return auxiliary;
}

void readLocations(ByteView iloc, std::uint64_t fileSize, Items& items) {
    FieldReader r(iloc);
    const std::uint32_t version = r.u8();
    r.skip(3);
    // The file itself states how wide its fields are, as 4-bit byte counts: 0x4440 means 4 bytes
    // each for offset, length and base, and no index.
    const std::uint32_t sizes = r.u16();
    const unsigned offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
    // Only versions 1 and 2 have an index field; for the others a width of 0 makes the read in the
    // extent loop take nothing.
    const unsigned indexSize = version == 1 || version == 2 ? sizes & 15 : 0;
    const std::uint32_t count = version < 2 ? r.u16() : r.u32();
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::uint32_t id = version < 2 ? r.u16() : r.u32();
        std::uint32_t method = 0;
        if (version == 1 || version == 2)
            method = r.u16() & 15;
        const std::uint32_t reference = r.u16();
        const std::uint64_t base = r.read(baseSize);
        const std::uint32_t extents = r.u16();
        Item candidate;
        // Method 0 counts offsets from the start of the file, and data reference 0 means this same
        // file. For any other combination the extents do not describe bytes of this file, so the
        // item is marked as not located.
        candidate.located = method == 0 && reference == 0;
        for (std::uint32_t e = 0; e < extents && r.ok(); ++e) {
            r.read(indexSize);
            const std::uint64_t offset = r.read(offsetSize);
            const std::uint64_t length = r.read(lengthSize);
            // Clipped to the file: only bytes that are there count. A length of 0 runs to the end.
            const std::uint64_t start = base >= fileSize ? fileSize : std::min(fileSize, base + std::min(offset, fileSize));
            // In a file of 1000 bytes, base 900, offset 50 and length 200 give start 950 and end
            // 1000. Clamping offset and length to the file size before adding keeps a huge value
            // from wrapping the sum around.
            const std::uint64_t end = length == 0 ? fileSize : std::min(fileSize, start + std::min(length, fileSize));
            if (end > start)
                candidate.extents.push_back({start, end});
        }
        // An entry that runs past the box is dropped whole, while the entries read before it stay.
        if (!r.ok())
            break;
        // Only the location is taken over, because type and parts may already have been set by the
        // other readers.
        Item& item = items[id];
        item.located = candidate.located;
        item.extents = std::move(candidate.extents);
    }
}

} // namespace

bool MediaBox::is(std::string_view fourCc) const {
    return fourCc.size() == 4 && std::memcmp(type, fourCc.data(), 4) == 0;
}

// Returns the first box and moves the view past it. Each box returned uses up at least its 8 or 16
// header bytes, so a loop over this function ends.
std::optional<MediaBox> nextMediaBox(ByteView& bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    FieldReader r(bytes);
    std::uint64_t size = r.u32();
    std::size_t header = 8;
    // 1 announces a 64-bit size after the type, which makes the header 16 bytes long; 0 means the
    // box runs to the end of the view.
    if (size == 1) {
        if (bytes.size() < 16)
            return std::nullopt;
        // Steps over the type, which is copied from the raw bytes below.
        r.skip(4);
        size = r.read(8);
        header = 16;
    } else if (size == 0) {
        size = bytes.size();
    }
    if (size < header || size > bytes.size())
        size = bytes.size(); // cut short: what is there
    MediaBox box;
    std::memcpy(box.type, bytes.data() + 4, 4);
    box.content = bytes.subspan(header, std::size_t(size) - header);
    bytes = bytes.subspan(std::size_t(size));
    return box;
}

// The view is taken by value, so the caller's own view does not move and each lookup starts again
// at the first box. If several boxes have the type, the first one wins.
std::optional<ByteView> childMediaBox(ByteView content, std::string_view type) {
    while (const std::optional<MediaBox> box = nextMediaBox(content))
        if (box->is(type))
            return box->content;
    return std::nullopt;
}

PictureItems readPictureItems(ByteView file) {
    PictureItems result;
    const std::optional<ByteView> meta = childMediaBox(file, "meta");
    if (!meta || meta->size() < 4)
        return result;
    const ByteView boxes = meta->subspan(4); // after version and flags
    const std::optional<ByteView> pitm = childMediaBox(boxes, "pitm");
    const std::optional<ByteView> iloc = childMediaBox(boxes, "iloc");
    if (!pitm || !iloc)
        return result;
    FieldReader primaryField(*pitm);
    const std::uint32_t version = primaryField.u8();
    primaryField.skip(3);
    const std::uint32_t primary = version == 0 ? primaryField.u16() : primaryField.u32();
    if (!primaryField.ok())
        return result;

    Items items;
    // This table is optional: without it no item has a type, so the primary item itself is counted
    // as coded.
    if (const std::optional<ByteView> iinf = childMediaBox(boxes, "iinf"))
        readItemInfo(*iinf, items);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> auxiliary;
    if (const std::optional<ByteView> iref = childMediaBox(boxes, "iref"))
        auxiliary = readReferences(*iref, items);
    readLocations(*iloc, file.size(), items);

    // The primary picture and the auxiliary pictures (alpha) that belong to it; each derived
    // picture stands for the pictures it is made of (one level: a grid's tiles are coded).
    std::vector<std::uint32_t> pictures = {primary};
    for (const auto& [aux, master] : auxiliary)
        if (master == primary)
            pictures.push_back(aux);
    std::vector<std::uint32_t> coded;
    for (const std::uint32_t id : pictures) {
        const auto found = items.find(id);
        if (found != items.end() && isDerived(found->second))
            coded.insert(coded.end(), found->second.parts.begin(), found->second.parts.end());
        else
            coded.push_back(id);
    }
    std::vector<Extent> extents;
    for (const std::uint32_t id : coded) {
        const auto found = items.find(id);
        // One picture that cannot be placed voids the whole count, since a partial sum would be
        // too low. A part that is itself derived, such as a grid inside a grid, ends here too.
        if (found == items.end() || !found->second.located || isDerived(found->second))
            return result; // data we cannot place: the caller judges by the file
        extents.insert(extents.end(), found->second.extents.begin(), found->second.extents.end());
    }
    // Each byte once, however many items or references name it.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
    // reached is the end of the bytes counted so far, which works only because the extents are
    // sorted by start. Extents 0 to 100 and 50 to 150 add 100 and then 50, so 150 in all; one that
    // lies inside bytes already counted adds nothing.
    std::uint64_t counted = 0, reached = 0;
    for (const Extent& e : extents) {
        const std::uint64_t start = std::max(e.start, reached);
        if (e.end > start) {
            counted += e.end - start;
            reached = e.end;
        }
    }
    result.found = true;
    result.codedBytes = std::int64_t(counted);
    // Counts coded items, not extents, and an item named twice counts twice; the cap keeps the
    // number within int.
    result.tiles = int(std::min<std::size_t>(coded.size(), 1 << 30));
    return result;
}

} // namespace vistrel

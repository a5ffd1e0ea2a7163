#pragma once
// The items of an ISO base media file's meta box (AVIF, HEIF): which item is the primary
// picture, what the pictures that make it up are, and where their coded data lies, read from
// the boxes before any library parses the file. The decoders judge a file's claims by these:
// only the coded data of the items that make up the picture can describe its pixels, and a grid
// costs the library one decoder for each of its tiles.
#include "core/bytes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vistrel {

// One box: its four-character type and its content (cut at the end of the data when the box
// claims more).
struct MediaBox {
    char type[4];
    ByteView content;

    bool is(std::string_view fourCc) const;
};

// The box at the start of `bytes`, and `bytes` moved past it; nothing when fewer bytes than a
// box header are left.
std::optional<MediaBox> nextMediaBox(ByteView& bytes);

// The content of the first box of that type among the boxes in `content`.
std::optional<ByteView> childMediaBox(ByteView content, std::string_view type);

struct PictureItems {
    bool found = false;          // the file has a meta box with a primary item whose data is known
    std::int64_t codedBytes = 0; // bytes of the file inside the extents of the coded items used
                                 // (the primary picture or its tiles, its alpha plane or tiles),
                                 // each byte counted once
    int tiles = 1;               // coded pictures decoded to make the primary one and its alpha
};

// Reads pitm, iinf, iref (dimg, auxl) and iloc of the file's meta box. Extents of items stored
// elsewhere than in this file (another construction method, a data reference) are not counted.
PictureItems readPictureItems(ByteView file);

} // namespace vistrel

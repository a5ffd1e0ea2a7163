// The format table every list of formats is made from: its entries agree with each other and
// with the codecs they name.
#include "core/format_registry.h"

#include "core/picture_kind.h"
#include "picture_makers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vistrel {
namespace {

// Walks the table once and sends every entry through each lookup, which must lead back to the same
// entry. Since the place in the table is also the stored setting, reordering the entries without
// the enum would make saved settings mean another format.
TEST(FormatRegistry, EveryOutputFormatIsNamedReopenedAndStoredByItsPlace) {
    std::set<std::string> names, extensions;
    // Counts along with the loop, so afterwards it is the first number that belongs to no format;
    // the check of an unknown setting relies on that.
    int place = 0;
    for (const OutputFormatInfo& info : outputFormats()) {
        SCOPED_TRACE(info.name);
        // The chooser's index is the stored setting, and the setting gives the format back.
        EXPECT_EQ(int(info.format), place);
        EXPECT_EQ(encodeFormatFromSetting(place), info.format);
        EXPECT_EQ(encodeFormatFromName(info.name), info.format);
        EXPECT_EQ(encodeFormatOfName(std::string("photo") + info.extension), info.format);
        // Not every format has a second extension, and adding a null pointer to a string would be
        // undefined.
        if (info.otherExtension)
            EXPECT_EQ(encodeFormatOfName(std::string("PHOTO") + info.otherExtension), info.format);
        // insert reports false in second when the value was already there, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(info.name).second) << "names are unique";
        EXPECT_TRUE(extensions.insert(info.extension).second) << "extensions are unique";
        // What the program writes it can open again, by content and by name.
        EXPECT_TRUE(isLoadable(info.kind));
        EXPECT_TRUE(hasPictureExtension(std::string("a") + info.extension));
        ++place;
    }
    EXPECT_EQ(encodeFormatFromSetting(place), EncodeFormat::Jpeg) << "an unknown setting is JPEG";
    // A word that names no single format must give nothing, not fall back to JPEG as an unknown
    // setting does.
    EXPECT_EQ(encodeFormatFromName("best"), std::nullopt);
    // BMP can be opened, as the dialog filter below shows, but is not written, so its extension
    // must not lead to an output format.
    EXPECT_EQ(encodeFormatOfName("photo.bmp"), std::nullopt);
}

// Takes each entry's codec through a round trip and lets the sniffer judge the bytes, so an entry
// tied to the wrong codec or kind is found.
TEST(FormatRegistry, EachCodecDecodesWhatItEncodesAndTheSnifferKnowsIt) {
    const Picture picture = test::makePhotoLikePicture(48, 32);
    for (const OutputFormatInfo& info : outputFormats()) {
        SCOPED_TRACE(info.name);
        EncodeRequest request;
        request.format = info.format;
        request.quality = 80;
        Bytes file;
        encodePicture(picture, request, file);
        EXPECT_EQ(sniffKind(file), info.kind);
        // Only the size is compared, as quality 80 may change the pixels.
        const Picture decoded = decodeEncoded(info.format, file);
        EXPECT_EQ(decoded.width(), picture.width());
        EXPECT_EQ(decoded.height(), picture.height());
    }
}

TEST(FormatRegistry, TheListsForDialogsSearchesAndTheDesktopComeFromTheInputs) {
    // The lists are compared as whole strings, so a format added to or removed from the inputs has
    // to be entered here too. The order counts as well as the content.
    EXPECT_EQ(openFilterText(), "JPG / BMP / PNG / WEBP / AVIF / HEIC / JXL / TIFF / GIF|*.jpg;*.jpeg;*.bmp;*.png;"
                                "*.webp;*.avif;*.heic;*.heif;*.jxl;*.tif;*.tiff;*.gif");
    // The closing semicolon is part of the format: list values in desktop entries end with one.
    EXPECT_EQ(pictureMimeTypes(), "image/jpeg;image/bmp;image/png;image/webp;image/avif;image/heic;image/heif;"
                                  "image/jxl;image/tiff;image/gif;");
    EXPECT_EQ(outputFormatNames(), "jpeg, webp, avif or jxl");
    for (const char* name : {"a.JPG", "b.jpeg", "c.Png", "dir/e.webp", "f.AVIF", "g.bmp", "h.HEIC", "i.heif", "j.jxl",
                             "k.tif", "l.TIFF", "m.gif"})
        EXPECT_TRUE(hasPictureExtension(name)) << name;
    // Near misses: an extension that merely begins with a known one, a name without a dot, an
    // unknown extension, a bare dot and an empty name.
    for (const char* name : {"a.jpgx", "jpg", "b.txt", "c.", ""})
        EXPECT_FALSE(hasPictureExtension(name)) << name;
    // An unrecognised kind has no entry, so callers get a null pointer and must check for it.
    EXPECT_EQ(inputFormatInfo(PictureKind::Unrecognised), nullptr);
    // Both byte orders of TIFF are one input.
    EXPECT_EQ(inputFormatInfo(PictureKind::TiffBigEndian), inputFormatInfo(PictureKind::TiffLittleEndian));
}

} // namespace
} // namespace vistrel

// The EXIF block outputs carry: Orientation 1, the output's dimensions, no thumbnail, and on
// request no GPS directory, with everything else as stored; a malformed block is refused whole.
// The results are read back with the EXIF reader.
#include "core/exif_block.h"
#include "core/photo_metadata.h"
#include "exif/exif_reader.h"
#include "exif_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace vistrel;
using test::TiffDirectory;

namespace {

QStringList linesOf(const Bytes& tiff) {
    const exif::FileFacts facts{QStringLiteral("a.jpg"), 1, QDateTime()};
    const exif::ExifRecord record = exif::readExif(test::jpegWithExif(tiff), exif::Container::Jpeg, facts, QLocale::c());
    EXPECT_TRUE(record.error.isEmpty()) << record.error.toStdString();
    return record.lines;
}

bool contains(const Bytes& bytes, std::string_view text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(), [](std::uint8_t b, char c) {
               return b == std::uint8_t(c);
           }) != bytes.end();
}

// A phone's block: GPS between IFD0 and the EXIF directory, a maker note whose offsets must not
// move, and a thumbnail directory at the end.
Bytes phoneBlock(bool big) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone maker").shorts(0x0112, {6});
    ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{60, 1}, {8, 1}, {4814, 100}});
    TiffDirectory& exifDir = ifd0.sub(0x8769);
    exifDir.shorts(0xA002, {4000}).shorts(0xA003, {3000}).undefined(0x927C, "MAKERNOTE-with-own-offsets");
    exifDir.sub(0xA005).ascii(0x0001, "R98");
    ifd0.ascii(0x0131, "Phone 2.0");
    ifd0.ifd1 = std::make_unique<TiffDirectory>();
    ifd0.ifd1->ascii(0x010F, "Thumbnail maker").longs(0x0201, {0}).longs(0x0202, {0});
    return ifd0.tiff(big);
}

QStringList withoutGps(QStringList lines) {
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String("GPS")); });
    return lines;
}

} // namespace

TEST(ExifRewrite, UprightBlockKeepsEverythingElse) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const Bytes block = phoneBlock(big);
        const std::optional<Bytes> kept = rewriteExif(block, {3000, 4000, false});
        ASSERT_TRUE(kept);
        QStringList expected = linesOf(block);
        expected.replaceInStrings(QStringLiteral("Orientation = 6"), QStringLiteral("Orientation = 1"));
        expected.replaceInStrings(QStringLiteral("Pixel XDimension = 4000"), QStringLiteral("Pixel XDimension = 3000"));
        expected.replaceInStrings(QStringLiteral("Pixel YDimension = 3000"), QStringLiteral("Pixel YDimension = 4000"));
        EXPECT_EQ(linesOf(*kept), expected);
        EXPECT_EQ(exifOrientation(*kept), 1);
        // The thumbnail directory is gone from the bytes, which end where the kept data ends.
        EXPECT_TRUE(contains(block, "Thumbnail maker"));
        EXPECT_FALSE(contains(*kept, "Thumbnail maker"));
        EXPECT_LT(kept->size(), block.size());
    }
}

TEST(ExifRewrite, NoGpsRemovesOnlyTheGpsDirectory) {
    for (bool big : {false, true}) {
        const Bytes block = phoneBlock(big);
        const Bytes all = *rewriteExif(block, {3000, 4000, false});
        const std::optional<Bytes> noGps = rewriteExif(block, {3000, 4000, true});
        ASSERT_TRUE(noGps);
        const QStringList lines = linesOf(*noGps);
        EXPECT_EQ(lines, withoutGps(linesOf(all)));
        EXPECT_FALSE(linesOf(all).filter(QStringLiteral("GPS")).isEmpty());
        // The position's bytes are gone too, not only the pointer to them: 4814 of 48.14 seconds.
        const std::string_view seconds = big ? std::string_view("\0\0\x12\xce", 4) : std::string_view("\xce\x12\0\0", 4);
        EXPECT_TRUE(contains(all, seconds));
        EXPECT_FALSE(contains(*noGps, seconds));
        // Rewriting again changes nothing more.
        EXPECT_EQ(rewriteExif(*noGps, {3000, 4000, true}), noGps);
    }
}

TEST(ExifRewrite, DimensionsBeyondAShortBecomeALong) {
    TiffDirectory ifd0;
    ifd0.sub(0x8769).shorts(0xA002, {100}).shorts(0xA003, {50});
    const std::optional<Bytes> out = rewriteExif(ifd0.tiff(), {70000, 20, false});
    ASSERT_TRUE(out);
    const QStringList lines = linesOf(*out);
    EXPECT_TRUE(lines.contains(QStringLiteral("Pixel XDimension = 70000"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Pixel YDimension = 20")));
}

TEST(ExifRewrite, MalformedBlocksAreRefusedWhole) {
    struct Case {
        const char* what;
        Bytes tiff;
    };
    std::vector<Case> cases;
    cases.push_back({"no TIFF header", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0}});
    cases.push_back({"IFD0 outside the block", Bytes{'I', 'I', 42, 0, 0xF0, 0, 0, 0}});
    {
        TiffDirectory ifd0;
        ifd0.raw(0x8769, 4, 1, 0x7FFFFFF0);
        cases.push_back({"EXIF directory outside the block", ifd0.tiff()});
    }
    {
        TiffDirectory ifd0;
        ifd0.raw(0x010F, 2, 400, 20); // a text running past the end
        cases.push_back({"value past the end", ifd0.tiff()});
    }
    {
        TiffDirectory ifd0;
        ifd0.raw(0x8825, 4, 1, 8); // GPS is IFD0 itself
        cases.push_back({"pointer loop", ifd0.tiff()});
    }
    {
        Bytes truncated = phoneBlock(false);
        truncated.resize(40);
        cases.push_back({"cut short", truncated});
    }
    for (const Case& c : cases)
        EXPECT_FALSE(rewriteExif(c.tiff, {10, 10, false}).has_value()) << c.what;

    // An output then carries no EXIF at all, and says so.
    PhotoMetadata source;
    source.exif = cases[2].tiff;
    source.comments.push_back(Bytes{'c'});
    bool dropped = false;
    const PhotoMetadata out = metadataForOutput(source, MetaKeep::All, 10, 10, &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(out.exif.empty());
    EXPECT_EQ(out.comments, source.comments);
}

TEST(ExifRewrite, BrokenThumbnailDirectoryIsSimplyDropped) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Cam");
    Bytes block = ifd0.tiff();
    // IFD0's next link points past the end: the thumbnail cannot be read, and is not wanted.
    const std::size_t link = 8 + 2 + 12;
    block[link] = 0xF0;
    block[link + 1] = 0xFF;
    const std::optional<Bytes> out = rewriteExif(block, {1, 1, false});
    ASSERT_TRUE(out);
    EXPECT_EQ(linesOf(*out), QStringList{QStringLiteral("Make = Cam")});
}

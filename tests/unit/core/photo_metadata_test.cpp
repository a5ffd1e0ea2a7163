// Photographs as cameras write them: the EXIF Orientation applied on load, the colour profile,
// EXIF, XMP and comments carried into the JPEG outputs as "meta" says, damaged data noted,
// conversion to sRGB.
#include "core/compression_probe.h"
#include "core/exif_block.h"
#include "core/jpeg_codec.h"
#include "core/orientation.h"
#include "core/photo_load.h"
#include "core/png_codec.h"
#include "exif_fixtures.h"
#include "icc_profiles.h"
#include "oriented_photos.h"
#include "picture_makers.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>

using namespace vistrel;
using test::makeGradientPicture;
using test::TiffDirectory;

namespace {

Picture uprightReference() { return test::uprightBlocks(); }
using test::storedFor;

Bytes exifWithOrientation(int orientation) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Camera maker").shorts(0x0112, {std::uint16_t(orientation)});
    return ifd0.tiff();
}

// Every block's centre within a JPEG's error of the reference.
void expectBlocksNear(const Picture& reference, const Picture& actual) {
    const int difference = test::blockCentreDifference(reference, actual);
    EXPECT_GE(difference, 0) << "sizes differ";
    EXPECT_LE(difference, 12);
}

} // namespace

TEST(Orientation, EveryValueTurnsTheStoredPictureUpright) {
    const Picture upright = makeGradientPicture(5, 3);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Picture picture = storedFor(upright, orientation);
        applyOrientation(picture, orientation);
        EXPECT_EQ(picture, upright) << "orientation " << orientation;
    }
    // Values outside 1..8 leave the picture as stored.
    for (int value : {0, 9, 65535}) {
        Picture picture = makeGradientPicture(5, 3);
        applyOrientation(picture, value);
        EXPECT_EQ(picture, makeGradientPicture(5, 3));
    }
}

TEST(Orientation, LargerThanOneTileTurnsExactly) {
    // Sizes that are not multiples of the tiles the turn works in.
    const Picture upright = test::makePhotoLikePicture(131, 70, 3);
    for (int orientation : {5, 6, 7, 8}) {
        Picture picture = storedFor(upright, orientation);
        applyOrientation(picture, orientation);
        EXPECT_EQ(picture, upright) << "orientation " << orientation;
    }
}

TEST(PhotoLoad, JpegLoadsUprightForEveryOrientation) {
    const Picture upright = uprightReference();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const Bytes file = test::withExif(encodeJpeg(storedFor(upright, orientation), {95, false}),
                                          exifWithOrientation(orientation));
        const LoadedPhoto loaded = loadPhoto(file);
        EXPECT_EQ(loaded.orientation, orientation);
        expectBlocksNear(upright, loaded.picture);
        EXPECT_TRUE(loaded.notices.isEmpty());
    }
}

TEST(PhotoLoad, OrientationOnlyFromAWellFormedShortTag) {
    struct Case {
        const char* what;
        Bytes tiff;
        int expected;
    };
    TiffDirectory asLong;
    asLong.longs(0x0112, {6});
    TiffDirectory outOfRange;
    outOfRange.shorts(0x0112, {9});
    TiffDirectory bigEndian;
    bigEndian.shorts(0x0112, {8});
    const Case cases[] = {
        {"LONG type", asLong.tiff(), 1},
        {"value 9", outOfRange.tiff(), 1},
        {"big-endian block", bigEndian.tiff(true), 8},
        {"not TIFF", Bytes{'I', 'I', 0, 0, 8, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exifOrientation(c.tiff), c.expected) << c.what;
}

TEST(PhotoLoad, PngProfileIsRead) {
    const Bytes profile = test::adobeLikeProfile();
    Bytes png;
    writePng(makeGradientPicture(8, 4), [&png](ByteView piece) { png.insert(png.end(), piece.begin(), piece.end()); },
             profile);
    const LoadedPhoto loaded = loadPhoto(png);
    EXPECT_EQ(loaded.metadata.icc, profile);
    EXPECT_EQ(loaded.picture, makeGradientPicture(8, 4));
}

namespace {

Bytes xmpPayload() {
    const std::string text = std::string("http://ns.adobe.com/xap/1.0/", 29) + "<x:xmpmeta>rating 5</x:xmpmeta>";
    return Bytes(text.begin(), text.end());
}

// A camera-like file: a 6-orientation EXIF block with GPS and a thumbnail directory, an XMP
// packet, a comment and a profile long enough for several APP2 chunks.
struct CameraFile {
    Bytes file;
    Bytes profile;
};

CameraFile cameraFile(const Picture& stored) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Camera maker").shorts(0x0112, {6});
    ifd0.sub(0x8769).shorts(0xA002, {std::uint16_t(stored.width())}).shorts(0xA003, {std::uint16_t(stored.height())});
    ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{60, 1}, {8, 1}, {4814, 100}});
    ifd0.ifd1 = std::make_unique<TiffDirectory>();
    ifd0.ifd1->ascii(0x010F, "Thumbnail maker");
    PhotoMetadata metadata;
    metadata.icc = test::adobeLikeProfile(40000);
    metadata.exif = ifd0.tiff();
    metadata.app1.push_back(xmpPayload());
    metadata.comments.push_back(Bytes{'h', 'i'});
    return {encodeJpeg(stored, {90, false, &metadata}), metadata.icc};
}

} // namespace

TEST(PhotoMetadata, ProfileSpansSeveralChunksAndComesBackWhole) {
    const CameraFile camera = cameraFile(makeGradientPicture(32, 16));
    ASSERT_GT(camera.profile.size(), std::size_t(65519)); // two chunks at least
    const PhotoMetadata read = readJpegMetadata(camera.file);
    EXPECT_EQ(read.icc, camera.profile);
    ASSERT_EQ(read.app1.size(), 1u);
    EXPECT_EQ(read.app1[0], xmpPayload());
    ASSERT_EQ(read.comments.size(), 1u);
    EXPECT_EQ(read.comments[0], (Bytes{'h', 'i'}));
    EXPECT_EQ(exifOrientation(read.exif), 6);
}

TEST(PhotoMetadata, ProbeOutputCarriesWhatMetaKeeps) {
    const CameraFile camera = cameraFile(makeGradientPicture(32, 16));
    const LoadedPhoto loaded = loadPhoto(camera.file);
    ASSERT_EQ(loaded.picture.width(), 16); // upright
    struct Case {
        MetaKeep keep;
        bool profile, exif, others;
    };
    for (const Case c : {Case{MetaKeep::All, true, true, true}, Case{MetaKeep::AllButGps, true, true, true},
                         Case{MetaKeep::ProfileOnly, true, false, false}, Case{MetaKeep::None, false, false, false}}) {
        const PhotoMetadata written = metadataForOutput(loaded.metadata, c.keep, 16, 32);
        for (bool progressive : {false, true}) {
            const ProbeResult result =
                runCompressionProbe(loaded.picture, loaded.picture, 80, progressive, 10, QLocale::c(), nullptr, &written);
            const PhotoMetadata out = readJpegMetadata(result.jpeg);
            SCOPED_TRACE(int(c.keep));
            EXPECT_EQ(out.icc == camera.profile, c.profile);
            EXPECT_EQ(!out.exif.empty(), c.exif);
            EXPECT_EQ(out.app1.size() == 1 && out.comments.size() == 1, c.others);
            if (c.exif)
                EXPECT_EQ(exifOrientation(out.exif), 1);
            // The output size counts every byte of it.
            const Bytes bare = encodeJpeg(loaded.picture, {80, progressive});
            EXPECT_EQ(std::int64_t(result.jpeg.size()), std::int64_t(bare.size()) + jpegMetadataBytes(written));
            // Its picture is the same as without metadata.
            EXPECT_EQ(result.decoded, decodeJpeg(bare));
        }
    }
}

TEST(PhotoMetadata, ProgressiveRewriteKeepsTheSegmentsByteForByte) {
    const CameraFile camera = cameraFile(makeGradientPicture(32, 16));
    const PhotoMetadata metadata = readJpegMetadata(camera.file);
    const Picture picture = makeGradientPicture(24, 24);
    Bytes rewritten;
    transcodeToProgressive(encodeJpeg(picture, {70, false, &metadata}), rewritten);
    EXPECT_EQ(rewritten, encodeJpeg(picture, {70, true, &metadata}));
}

TEST(PhotoMetadata, InsertedSegmentsGiveTheBytesOfAnEncodeWithThem) {
    // A quality search encodes without metadata and hands its file on; putting the segments in
    // afterwards must give exactly what Save would have written.
    const CameraFile camera = cameraFile(makeGradientPicture(32, 16));
    const PhotoMetadata metadata = readJpegMetadata(camera.file);
    const Picture picture = makeGradientPicture(24, 18);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        Bytes bare = encodeJpeg(picture, {65, progressive});
        insertJpegMetadata(bare, metadata);
        EXPECT_EQ(bare, encodeJpeg(picture, {65, progressive, &metadata}));
    }
    Bytes unchanged = encodeJpeg(picture, {65, false});
    const Bytes before = unchanged;
    insertJpegMetadata(unchanged, PhotoMetadata{});
    EXPECT_EQ(unchanged, before);
}

TEST(PhotoMetadata, NoMetadataWritesTodaysBytes) {
    const Picture picture = makeGradientPicture(40, 30);
    const PhotoMetadata none;
    EXPECT_EQ(encodeJpeg(picture, {74, false, &none}), encodeJpeg(picture, {74, false}));
    EXPECT_EQ(jpegMetadataBytes(none), 0);
    const LoadedPhoto loaded = loadPhoto(encodeJpeg(picture, {90, false}));
    EXPECT_TRUE(loaded.metadata.empty());
}

TEST(PhotoMetadata, MalformedExifIsDroppedWholeWithANotice) {
    TiffDirectory ifd0;
    ifd0.shorts(0x0112, {6}).raw(0x8769, 4, 1, 0x7FFFFF00); // EXIF directory far outside the block
    const Bytes file = test::withExif(encodeJpeg(storedFor(uprightReference(), 6), {95, false}), ifd0.tiff());
    const LoadedPhoto loaded = loadPhoto(file);
    EXPECT_TRUE(loaded.exifDropped);
    EXPECT_TRUE(loaded.metadata.exif.empty());
    EXPECT_EQ(loaded.notices, QStringList{QString::fromLatin1(metadata_texts::kExifDropped)});
    // The orientation it held still stands the picture upright.
    expectBlocksNear(uprightReference(), loaded.picture);
}

TEST(DamagedJpeg, TruncatedOrCorruptDataLoadsWithANotice) {
    const Bytes whole = encodeJpeg(test::makePhotoLikePicture(64, 64, 5), {80, false});
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    Bytes corrupt = whole;
    for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 40; ++i)
        corrupt[i] = 0xFF; // runs of 0xFF are no valid entropy-coded data
    for (const Bytes* damaged : {&cut, &corrupt}) {
        const LoadedPhoto loaded = loadPhoto(*damaged);
        EXPECT_TRUE(loaded.damaged);
        EXPECT_EQ(loaded.picture.width(), 64);
        EXPECT_EQ(loaded.notices, QStringList{QString::fromLatin1(metadata_texts::kDamagedJpeg)});
    }
    EXPECT_FALSE(loadPhoto(whole).damaged);
    // Padding between segments, as some cameras write, is no damage: every pixel is there.
    Bytes padded = whole;
    const std::uint8_t startOfScan[] = {0xFF, 0xDA};
    const auto scan = std::search(padded.begin(), padded.end(), std::begin(startOfScan), std::end(startOfScan));
    ASSERT_NE(scan, padded.end());
    padded.insert(scan, {0, 0, 0, 0});
    EXPECT_EQ(loadPhoto(padded).picture, loadPhoto(whole).picture);
    EXPECT_FALSE(loadPhoto(padded).damaged);
}

TEST(Srgb, ConversionMatchesLittleCmsOwnTransform) {
    const Bytes profile = test::adobeLikeProfile();
    const Picture picture = test::makePhotoLikePicture(40, 20, 7);
    // A lossless source: a PNG with the profile.
    Bytes png;
    writePng(picture, [&png](ByteView piece) { png.insert(png.end(), piece.begin(), piece.end()); }, profile);
    LoadOptions options;
    options.toSrgb = true;
    const LoadedPhoto converted = loadPhoto(png, options);
    EXPECT_TRUE(converted.metadata.icc.empty()); // the pixels are sRGB now

    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    Picture expected = picture;
    cmsDoTransform(transform, picture.data(), expected.data(), cmsUInt32Number(picture.width() * picture.height()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    EXPECT_EQ(converted.picture, expected);
    EXPECT_NE(converted.picture, picture);

    // Off, the pixels and the profile stay as stored.
    const LoadedPhoto kept = loadPhoto(png);
    EXPECT_EQ(kept.picture, picture);
    EXPECT_EQ(kept.metadata.icc, profile);
}

TEST(Srgb, UnusableProfileLeavesPixelsAndProfile) {
    Bytes png;
    // Junk that names the RGB colour space where a profile's header does, and nothing else.
    Bytes junk(200, 7);
    std::copy_n("RGB ", 4, junk.begin() + 16);
    const Picture picture = makeGradientPicture(8, 8);
    // libpng refuses to write a faulty profile, so the file is made without one and the
    // conversion is asked for a junk profile directly through a JPEG's APP2 chunk.
    PhotoMetadata metadata;
    metadata.icc = junk;
    const Bytes jpeg = encodeJpeg(picture, {95, false, &metadata});
    LoadOptions options;
    options.toSrgb = true;
    const LoadedPhoto loaded = loadPhoto(jpeg, options);
    EXPECT_EQ(loaded.metadata.icc, junk);
    EXPECT_EQ(loaded.picture, decodeJpeg(jpeg));
}

namespace {

Bytes xmpWith(const std::string& body) {
    const std::string text = std::string("http://ns.adobe.com/xap/1.0/", 29) + body;
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(PhotoMetadata, XmpOrientationFollowsThePixelsAndGpsLeavesWithNoGps) {
    const std::string turned = "<rdf:Description tiff:Orientation=\"6\" exif:GPSLatitude=\"60,8.8N\"/>"
                               "<tiff:Orientation>6</tiff:Orientation>";
    const std::string upright = "<rdf:Description tiff:Orientation=\"1\" exif:GPSLatitude=\"60,8.8N\"/>"
                                "<tiff:Orientation>1</tiff:Orientation>";
    for (int orientation : {1, 6}) {
        PhotoMetadata metadata;
        metadata.exif = exifWithOrientation(orientation);
        metadata.app1.push_back(xmpWith(turned));
        const LoadedPhoto loaded = loadPhoto(encodeJpeg(storedFor(uprightReference(), orientation), {90, false, &metadata}));
        ASSERT_EQ(loaded.metadata.app1.size(), 1u);
        // Only a turned picture changes the packet, and its length never changes.
        EXPECT_EQ(loaded.metadata.app1[0], xmpWith(orientation == 6 ? upright : turned));
        EXPECT_EQ(metadataForOutput(loaded.metadata, MetaKeep::All, 48, 32).app1.size(), 1u);
        EXPECT_TRUE(metadataForOutput(loaded.metadata, MetaKeep::AllButGps, 48, 32).app1.empty());
    }
    // A packet without a position stays under no-gps.
    PhotoMetadata plain;
    plain.app1.push_back(xmpWith("<x:xmpmeta>rating</x:xmpmeta>"));
    EXPECT_EQ(metadataForOutput(plain, MetaKeep::AllButGps, 1, 1).app1, plain.app1);
}

TEST(PhotoMetadata, OnlyRgbProfilesAndTheFirstExifBlockAreKept) {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    Bytes greyProfile(size);
    cmsSaveProfileToMem(grey, greyProfile.data(), &size);
    cmsCloseProfile(grey);

    PhotoMetadata metadata;
    metadata.icc = greyProfile;
    metadata.exif = exifWithOrientation(6);
    Bytes file = encodeJpeg(storedFor(uprightReference(), 6), {90, false, &metadata});
    // A second EXIF block, as some editors leave behind, still saying 3.
    file = test::withExif(file, exifWithOrientation(3));
    const LoadedPhoto loaded = loadPhoto(file);
    EXPECT_TRUE(loaded.metadata.icc.empty());
    EXPECT_TRUE(loaded.metadata.app1.empty());
    // withExif put its block first: that one counts.
    EXPECT_EQ(loaded.orientation, 3);
}

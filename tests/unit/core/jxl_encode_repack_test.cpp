// JPEG XL output and lossless JPEG repacking: our encoder's files decode to the picture at
// every quality, carry the profile and EXIF block, and shrink as the quality falls; a JPEG
// repacked into JPEG XL gives back its very bytes, through our unpacking and through the
// library's own tool.
#include "core/srgb_convert.h"
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/format_registry.h"
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/photo_load.h"
#include "core/ssim.h"

#include "support/exif_fixtures.h"
#include "support/icc_profiles.h"
#include "support/oriented_photos.h"
#include "support/picture_makers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

namespace vistrel {
namespace {

int largestDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

TEST(JxlEncode, FilesDecodeToThePictureAndShrinkAsTheQualityFalls) {
    const Picture picture = test::makePhotoLikePicture(120, 80, 4);
    std::size_t previous = 0;
    for (int quality : {100, 90, 60, 30, 0}) {
        SCOPED_TRACE(quality);
        const Bytes file = encodeJxl(picture, {.quality = quality, .effort = 3});
        EXPECT_EQ(sniffKind(file), PictureKind::Jxl);
        const Picture decoded = decodeJxl(file);
        ASSERT_EQ(decoded.width(), 120);
        ASSERT_EQ(decoded.height(), 80);
        if (quality >= 90)
            EXPECT_GT(structuralSimilarity(picture, decoded, 1), 0.85);
        if (previous != 0)
            EXPECT_LT(file.size(), previous);
        previous = file.size();
    }
    // Lossless keeps every pixel; a greater effort costs no more bytes here.
    const Bytes exact = encodeJxl(picture, {.effort = 7, .lossless = true});
    EXPECT_EQ(decodeJxl(exact), picture);
    EXPECT_LE(exact.size(), encodeJxl(picture, {.effort = 1, .lossless = true}).size());
}

TEST(JxlEncode, TheDistanceFollowsTheDocumentedMapping) {
    // The points the documentation names; below 30 the curve rises steeply to its cap of 25.
    EXPECT_FLOAT_EQ(jxlDistance(100), 0.1f);
    EXPECT_FLOAT_EQ(jxlDistance(90), 1.0f);
    EXPECT_FLOAT_EQ(jxlDistance(30), 6.4f);
    EXPECT_FLOAT_EQ(jxlDistance(0), 25.0f);
    EXPECT_FLOAT_EQ(jxlDistance(-5), 25.0f);
    EXPECT_FLOAT_EQ(jxlDistance(140), 0.1f);
    for (int q = 1; q <= 100; ++q)
        EXPECT_LE(jxlDistance(q), jxlDistance(q - 1)) << q;
}

TEST(JxlEncode, TheRegistryEntryCarriesProfileAndExif) {
    const OutputFormatInfo& info = outputFormatInfo(EncodeFormat::Jxl);
    EXPECT_STREQ(info.name, "jxl");
    EXPECT_EQ(encodeFormatOfName("photo.JXL"), EncodeFormat::Jxl);
    PhotoMetadata metadata;
    metadata.icc = test::adobeLikeProfile();
    test::TiffDirectory directory;
    directory.ascii(0x010F, "Camera maker");
    metadata.exif = directory.tiff();
    const Picture picture = test::uprightBlocks();
    EncodeRequest request;
    request.format = EncodeFormat::Jxl;
    request.quality = 95;
    request.metadata = &metadata;
    Bytes file;
    encodePicture(picture, request, file);
    const LoadedPhoto loaded = loadPhoto(file);
    EXPECT_EQ(loaded.metadata.exif, metadata.exif);
    // The profile describes the same colours: libjxl 0.7 gives it back byte for byte, newer
    // versions write it anew from what they understood of it, so colours are compared instead.
    ASSERT_FALSE(loaded.metadata.icc.empty());
    Picture throughOriginal = picture, throughKept = picture;
    ASSERT_TRUE(convertToSrgb(throughOriginal, metadata.icc));
    ASSERT_TRUE(convertToSrgb(throughKept, loaded.metadata.icc));
    EXPECT_LE(test::blockCentreDifference(throughOriginal, throughKept), 1);
    // The pixels come back in the file's own profile, not in another one.
    EXPECT_LE(test::blockCentreDifference(picture, decodeEncoded(EncodeFormat::Jxl, file)), 12);
}

// JPEG files as cameras and editors write them: baseline and progressive, with and without
// an EXIF block and a profile.
struct JpegCase {
    const char* name;
    Bytes jpeg;
};
std::vector<JpegCase> jpegCases() {
    // Odd sides, and large enough that the recoded coefficients outweigh the container.
    const Picture picture = test::makePhotoLikePicture(321, 203, 9);
    return {
        {"baseline", encodeJpeg(picture, {85, false})},
        {"progressive", encodeJpeg(picture, {85, true})},
        {"baseline with EXIF and profile", test::cameraJpeg({.orientation = 6, .icc = test::adobeLikeProfile(), .gps = true})},
        {"progressive with EXIF", [&] {
             PhotoMetadata metadata;
             test::TiffDirectory directory;
             directory.ascii(0x010F, "Camera maker").shorts(0x0112, {3});
             metadata.exif = directory.tiff();
             return encodeJpeg(picture, {70, true, &metadata});
         }()},
    };
}

TEST(JxlRepack, JpegFilesComeBackByteForByte) {
    for (const JpegCase& c : jpegCases()) {
        SCOPED_TRACE(c.name);
        const Bytes packed = repackJpegAsJxl(c.jpeg, 7);
        EXPECT_EQ(sniffKind(packed), PictureKind::Jxl);
        EXPECT_TRUE(jxlHoldsJpeg(packed));
        if (c.jpeg.size() > 20000)
            EXPECT_LT(packed.size(), c.jpeg.size() * 95 / 100);
        EXPECT_EQ(unpackJpegFromJxl(packed), c.jpeg);
        // The repacked file is a picture of its own too, the same one, upright.
        const LoadedPhoto fromJpeg = loadPhoto(c.jpeg);
        const LoadedPhoto fromJxl = loadPhoto(packed);
        EXPECT_LE(largestDifference(fromJpeg.picture, fromJxl.picture), 8);
    }
}

TEST(JxlRepack, TheLibrarysOwnToolGivesTheSameBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const JpegCase& c : jpegCases()) {
        SCOPED_TRACE(c.name);
        const QString packedPath = dir.filePath(QStringLiteral("packed.jxl"));
        const QString backPath = dir.filePath(QStringLiteral("back.jpg"));
        QFile::remove(packedPath);
        QFile::remove(backPath);
        QFile packed(packedPath);
        ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
        const Bytes bytes = repackJpegAsJxl(c.jpeg);
        packed.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        packed.close();
        QProcess djxl;
        djxl.start(QStringLiteral("djxl"), {packedPath, backPath});
        ASSERT_TRUE(djxl.waitForFinished(60000));
        ASSERT_EQ(djxl.exitCode(), 0) << djxl.readAllStandardError().toStdString();
        QFile back(backPath);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        const QByteArray got = back.readAll();
        EXPECT_EQ(Bytes(got.begin(), got.end()), c.jpeg);
    }
}

TEST(JxlRepack, FilesWithoutReconstructionDataAndDamageAreRefused) {
    const Bytes ownJxl = encodeJxl(test::uprightBlocks(), {.quality = 80, .effort = 3});
    EXPECT_FALSE(jxlHoldsJpeg(ownJxl));
    try {
        unpackJpegFromJxl(ownJxl);
        ADD_FAILURE() << "no refusal";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), codec_texts::kJxlNoJpegInside);
    }
    const Bytes jpeg = jpegCases().front().jpeg;
    for (const Bytes& bad : {Bytes(jpeg.begin(), jpeg.begin() + 200), Bytes{0xFF, 0xD8, 0xFF, 0xD9}}) {
        try {
            repackJpegAsJxl(bad);
            ADD_FAILURE() << "no refusal";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(codec_texts::kJxlErrorPrefix, 0), 0u) << error.what();
        }
    }
    const Bytes packed = repackJpegAsJxl(jpeg);
    EXPECT_FALSE(jxlHoldsJpeg(Bytes(packed.begin(), packed.begin() + 40)));
}

} // namespace
} // namespace vistrel

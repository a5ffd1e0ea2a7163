// Batch outputs of camera photos: upright, with the metadata the job keeps, a size goal that
// counts the metadata, and damaged files converted with a warning in the log.
#include "batch/batch_run.h"
#include "batch/batch_worker.h"
#include "batch_fixture.h"

#include "core/exif_block.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "exif_fixtures.h"
#include "imaging/sharp_resize.h"
#include "icc_profiles.h"
#include "oriented_photos.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

class BatchPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        job_.exportFolder = dir_.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(job_.exportFolder));
        job_.quality = 90;
    }
    QString write(const QString& name, const Bytes& bytes) {
        const QString path = dir_.filePath(QStringLiteral("in/") + name);
        test::writeBytes(path, test::toByteArray(bytes));
        return path;
    }
    static Bytes bytesOf(const QString& path) { return readFile(path); }

    QTemporaryDir dir_;
    Job job_;
};

TEST_F(BatchPhotoTest, EveryOrientationComesOutUprightWithOrientationOne) {
    const Bytes profile = test::adobeLikeProfile();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString path = write(QStringLiteral("o%1.jpg").arg(orientation),
                                   test::cameraJpeg({orientation, profile, true, true}));
        const FileOutcome outcome = convertFile(path, job_);
        ASSERT_TRUE(outcome.failedStage.isEmpty()) << outcome.failedStage.toStdString();
        EXPECT_TRUE(outcome.warnings.isEmpty());
        const Bytes out = bytesOf(outcome.outputPath);
        EXPECT_LE(test::blockCentreDifference(test::uprightBlocks(), decodeJpeg(out)), 14);
        const PhotoMetadata kept = readJpegMetadata(out);
        EXPECT_EQ(kept.icc, profile);
        EXPECT_EQ(exifOrientation(kept.exif), 1);
    }
}

// With "sharp reduction" a JPEG file is decoded at a DCT scale and reduced by the filter: the
// result has the target size of the upright picture and shows it as the filter does from the
// full picture, in every orientation.
TEST_F(BatchPhotoTest, SharpReductionOfAJpegComesOutUprightAtTheTargetSize) {
    job_.resample = Resample::Sharp;
    // The height follows the upright picture's aspect: taken from the stored sides, turned
    // pictures would come out 12 x 18.
    job_.resizeMode = ResizeMode::ToX;
    job_.x = 12;
    job_.y = 1;
    const Picture expected = resampleSharp(test::uprightBlocks(), 12, 8);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString path =
            write(QStringLiteral("s%1.jpg").arg(orientation), test::cameraJpeg({orientation, {}, false, false}));
        const FileOutcome outcome = convertFile(path, job_);
        ASSERT_TRUE(outcome.failedStage.isEmpty()) << outcome.failedStage.toStdString();
        const Picture out = decodeJpeg(bytesOf(outcome.outputPath));
        ASSERT_EQ(out.width(), 12);
        ASSERT_EQ(out.height(), 8);
        // The centres of the 4 x 4 pixels each 16 x 16 block became.
        int largest = 0;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 3; ++bx)
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(int(out.row(4 * by + 2)[3 * (4 * bx + 2) + c]) -
                                                         int(expected.row(4 * by + 2)[3 * (4 * bx + 2) + c])));
        EXPECT_LE(largest, 24);
    }
}

TEST_F(BatchPhotoTest, KeepChoiceDecidesWhatTheOutputCarries) {
    const Bytes profile = test::adobeLikeProfile();
    const QString path = write(QStringLiteral("phone.jpg"), test::cameraJpeg({6, profile, true, false}));
    struct Case {
        MetaKeep keep;
        bool profile, exif;
    };
    for (const Case c : {Case{MetaKeep::All, true, true}, Case{MetaKeep::AllButGps, true, true},
                         Case{MetaKeep::ProfileOnly, true, false}, Case{MetaKeep::None, false, false}}) {
        job_.keep = c.keep;
        const FileOutcome outcome = convertFile(path, job_);
        ASSERT_TRUE(outcome.failedStage.isEmpty());
        const PhotoMetadata kept = readJpegMetadata(bytesOf(outcome.outputPath));
        EXPECT_EQ(!kept.icc.empty(), c.profile) << int(c.keep);
        EXPECT_EQ(!kept.exif.empty(), c.exif) << int(c.keep);
        EXPECT_EQ(outcome.outputBytes, std::int64_t(bytesOf(outcome.outputPath).size()));
    }
    // Without metadata to keep, the output is exactly the bare encode.
    job_.keep = MetaKeep::None;
    const FileOutcome bare = convertFile(path, job_);
    EXPECT_EQ(bytesOf(bare.outputPath), encodeJpeg(decodePicture(bytesOf(path)), {90, false}));
}

TEST_F(BatchPhotoTest, SizeGoalCountsTheMetadata) {
    // A profile of about 80 KB, larger than the picture itself.
    const Bytes profile = test::adobeLikeProfile(40000);
    const QString path = write(QStringLiteral("big.jpg"), test::cameraJpeg({1, profile, false, false}));
    const std::int64_t goal = std::int64_t(profile.size()) + 3000;
    job_.quality = QualityRule::largestWithin(goal);
    const FileOutcome outcome = convertFile(path, job_);
    ASSERT_TRUE(outcome.failedStage.isEmpty());
    EXPECT_FALSE(outcome.goalMissed);
    EXPECT_LE(outcome.outputBytes, goal);
    EXPECT_EQ(readJpegMetadata(bytesOf(outcome.outputPath)).icc, profile);
}

TEST_F(BatchPhotoTest, SrgbConversionWritesNoProfile) {
    const QString path = write(QStringLiteral("adobe.jpg"), test::cameraJpeg({1, test::adobeLikeProfile(), false, false}));
    job_.toSrgb = true;
    const FileOutcome outcome = convertFile(path, job_);
    ASSERT_TRUE(outcome.failedStage.isEmpty());
    const PhotoMetadata kept = readJpegMetadata(bytesOf(outcome.outputPath));
    EXPECT_TRUE(kept.icc.empty());
    EXPECT_FALSE(kept.exif.empty());
}

TEST_F(BatchPhotoTest, DamagedFileIsConvertedWithAWarningLine) {
    test::ensureCoreApplication();
    const Bytes whole = encodeJpeg(test::makePhotoLikePicture(64, 64, 2), {85, false});
    const QString cut = write(QStringLiteral("cut.jpg"), Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    const QString good = write(QStringLiteral("good.jpg"), whole);
    test::TiffDirectory broken;
    broken.raw(0x8769, 4, 1, 0x7FFFFF00); // the EXIF directory lies far outside the block
    const QString badExif = write(QStringLiteral("bad-exif.jpg"), test::withExif(whole, broken.tiff()));
    job_.files = {cut, good, badExif};
    BatchRun run;
    QEventLoop loop;
    QObject::connect(&run, &BatchRun::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    ASSERT_TRUE(run.start(job_));
    loop.exec();
    // The log's lines are sorted, as errors are.
    EXPECT_EQ(run.errorLines(), (QStringList{warningLine(QString::fromLatin1(stages::kDamaged), cut),
                                             warningLine(QString::fromLatin1(stages::kExifDropped), badExif)}));
    // The damaged block is not copied, not even in part.
    EXPECT_TRUE(readJpegMetadata(bytesOf(outputPathFor(badExif, job_.exportFolder, false))).exif.empty());
    EXPECT_EQ(run.failedCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(outputPathFor(cut, job_.exportFolder, false)));
}

} // namespace
} // namespace vistrel::batch

// Camera photos in the editor: loaded upright whatever their EXIF Orientation, the EXIF text
// still the stored one, Save and the PNG export keeping the metadata the "meta" setting keeps,
// and a damaged file loaded with a notice in the status bar until the next load.
#include "core/exif_block.h"
#include "core/jpeg_codec.h"
#include "core/photo_metadata.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "icc_profiles.h"
#include "oriented_photos.h"
#include "picture_makers.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// A failing QVERIFY returns from this helper only, so the calling test goes on with the failure
// already recorded. Truncate matters where a test writes a second file to the same path: no tail
// of a longer first one may remain.
void writeFile(const QString& path, const Bytes& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The answer must be queued before the click, because the click is what asks for a path. Settling
// afterwards lets callers inspect the editor straight away.
void open(EditorHarness& h, const QString& path) {
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
}

} // namespace

// Qt Test runs each private slot as a test of its own. Editors are created inside the slots, so no
// picture or notice passes from one test to another.
class EditorPhotoTest : public QObject {
    Q_OBJECT
private slots:
    void everyOrientationLoadsUpright() {
        EditorHarness h;
        h.create();
        // 1 to 8 are the orientation values EXIF defines. One editor takes them all in turn, so
        // each load also has to replace the previous photo.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QString path = h.folder() + QStringLiteral("o%1.jpg").arg(orientation);
            writeFile(path, test::cameraJpeg({orientation, {}, false, false}));
            open(h, path);
            const Picture& working = test::working(*h.editor);
            // Checked apart from the upper bound, since a negative result would satisfy "<= 14" as
            // well.
            QVERIFY2(test::blockCentreDifference(test::uprightBlocks(), working) >= 0, "not upright");
            QVERIFY(test::blockCentreDifference(test::uprightBlocks(), working) <= 14);
            // The EXIF text says what the file holds.
            QVERIFY(h.editor->model().exif().record.lines.contains(QStringLiteral("Orientation = %1").arg(orientation)));
        }
        QCOMPARE(h.prompts.count("error"), 0);
    }

    void saveAndPngExportKeepWhatMetaSays() {
        const Bytes profile = test::adobeLikeProfile();
        for (const MetaKeep keep : {MetaKeep::All, MetaKeep::ProfileOnly, MetaKeep::None}) {
            EditorHarness h;
            h.create();
            // Written before the photo is opened, so the output made for that load already follows
            // the setting.
            h.editor->settings().write(keys::meta, int(keep));
            const QString path = h.folder() + "phone.jpg";
            writeFile(path, test::cameraJpeg({6, profile, true, true}));
            open(h, path);
            h.prompts.saveAnswers.push_back(h.folder() + "saved.jpg");
            h.editor->sSpeedButton3Click();
            test::settle();
            h.prompts.saveAnswers.push_back(h.folder() + "saved.png");
            h.editor->PNG1Click();
            test::settle();

            const Bytes saved = readFile(h.folder() + "saved.jpg");
            // Save writes the current output byte for byte, so the metadata checks below hold for
            // both.
            QCOMPARE(saved, test::output(*h.editor));
            const PhotoMetadata kept = readJpegMetadata(saved);
            // Compares two truth values, so None fails if the profile survives, just as All and
            // ProfileOnly fail if it is lost.
            QCOMPARE(kept.icc == profile, keep != MetaKeep::None);
            QCOMPARE(!kept.exif.empty(), keep == MetaKeep::All);
            // The photo is stored with orientation 6 but its pixels are turned upright on loading.
            // Kept EXIF must therefore say 1, or a viewer would turn the picture a second time.
            if (keep == MetaKeep::All)
                QCOMPARE(exifOrientation(kept.exif), 1);
            Bytes pngProfile;
            decodePng(readFile(h.folder() + "saved.png"), DecodeLimits{}, &pngProfile);
            QCOMPARE(pngProfile == profile, keep != MetaKeep::None);
        }
    }

    void fitToSizeCountsTheMetadataAndSrgbDropsTheProfile() {
        EditorHarness h;
        h.create();
        // A profile of about 80 KB, larger than the picture's own bytes.
        const Bytes profile = test::adobeLikeProfile(40000);
        const QString path = h.folder() + "profiled.jpg";
        writeFile(path, test::cameraJpeg({1, profile, false, false}));
        open(h, path);
        // Leaves 4000 bytes for everything except the profile: with a profile of 80000 bytes the
        // goal is 84000. A search that counted only the picture's bytes would overshoot the goal
        // by about the profile's size.
        const qint64 goal = qint64(profile.size()) + 4000;
        h.editor->model().fitToSize(goal, h.editor->probeParams());
        test::settle();
        QVERIFY(qint64(test::output(*h.editor).size()) <= goal);
        // The goal may not be met by dropping the profile. At this length it exceeds the 64 KB
        // limit of one JPEG segment, so equality also shows that its parts are rejoined correctly.
        QCOMPARE(readJpegMetadata(test::output(*h.editor)).icc, profile);

        // A profile Little CMS reads (it refuses curve tables as long as the one above).
        h.editor->settings().write(keys::srgb, true);
        const QString adobe = h.folder() + "adobe.jpg";
        writeFile(adobe, test::cameraJpeg({1, test::adobeLikeProfile(), false, false}));
        open(h, adobe);
        QVERIFY(readJpegMetadata(test::output(*h.editor)).icc.empty());
        // The EXIF block must survive, which shows that the sRGB setting removes the profile and
        // not the metadata as a whole.
        QVERIFY(!readJpegMetadata(test::output(*h.editor)).exif.empty());
    }

    void exifInformationNamesOrientationAndProfile() {
        EditorHarness h;
        h.create();
        const QString path = h.folder() + "camera.jpg";
        // A latitude alone is no position: no position line and no buttons for one.
        writeFile(path, test::cameraJpeg({6, test::adobeLikeProfile(), true, false}));
        open(h, path);
        h.editor->EXIF1Click();
        // value(0) gives an empty string when no message was shown, so the checks below fail
        // instead of reading past the end.
        const QString shown = h.prompts.messages("information").value(0);
        QVERIFY2(shown.contains(QStringLiteral("\r\nOrientation: Rotate 90 CW")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("\r\nColour Profile: RGB built-in")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("GPS Position")));
        QVERIFY(h.prompts.lastActions.isEmpty());
        // Without a profile the line is left out.
        writeFile(path, test::cameraJpeg({1, {}, false, false}));
        open(h, path);
        h.editor->EXIF1Click();
        // Messages accumulate in the harness, so the second click's text is at index 1.
        const QString plain = h.prompts.messages("information").value(1);
        QVERIFY(plain.startsWith(QStringLiteral("EXIF version: ")));
        QVERIFY(!plain.contains(QStringLiteral("Colour Profile")));
        QVERIFY(plain.contains(QStringLiteral("\r\nOrientation: Horizontal (normal)")));
    }

    void pastedPictureCarriesNoMetadata() {
        EditorHarness h;
        h.create();
        const QString path = h.folder() + "phone.jpg";
        writeFile(path, test::cameraJpeg({6, test::adobeLikeProfile(), true, false}));
        open(h, path);
        // Establishes that there was metadata to lose; without this the final check could pass
        // with nothing proved.
        QVERIFY(!readJpegMetadata(test::output(*h.editor)).empty());
        h.editor->Copy1Click();
        h.editor->Paste1Click();
        test::settle();
        QVERIFY(readJpegMetadata(test::output(*h.editor)).empty());
    }

    void damagedFileIsReportedUntilTheNextLoad() {
        EditorHarness h;
        h.create();
        auto* notice = h.find<QLabel>("LoadNotice");
        QVERIFY(notice);
        const Bytes whole = encodeJpeg(test::makePhotoLikePicture(96, 64, 4), {85, false});
        const QString cut = h.folder() + "cut.jpg";
        // Both files come from one encoding, so the missing second half is the only difference
        // between them.
        writeFile(cut, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
        const QString good = h.folder() + "good.jpg";
        writeFile(good, whole);

        open(h, cut);
        QVERIFY(test::hasPicture(*h.editor)); // it still loads
        QCOMPARE(notice->text(), QString::fromLatin1(metadata_texts::kDamagedJpeg));
        // A probe at another quality keeps the notice; the next load clears it.
        h.editor->model().probe({40, true});
        // The probe must have finished before the label is read, or the check would only see the
        // text left from before it.
        test::settle();
        QCOMPARE(notice->text(), QString::fromLatin1(metadata_texts::kDamagedJpeg));
        open(h, good);
        QVERIFY(notice->text().isEmpty());
        // Damage that still lets the picture load is told through the label alone, never through
        // an error prompt.
        QCOMPARE(h.prompts.count("error"), 0);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below it
// for the test to link.
QTEST_MAIN(EditorPhotoTest)
#include "editor_photo_test.moc"

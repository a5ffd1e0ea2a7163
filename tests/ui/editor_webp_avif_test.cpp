// The editor opens WebP and AVIF files as it opens its other inputs: through the open command,
// by content, upright, with the compression probe run on them; a damaged file is refused with
// the format's message and the picture already open stays. The format chooser beside the
// quality slider makes the probe, Fit to size and Save work in the format chosen.
#include "core/encode_goal.h"
#include "core/format_registry.h"
#include "core/encoder_settings.h"
#include "core/photo_load.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/options/options_window.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"
#include "editor_harness.h"
#include "oriented_photos.h"
#include "picture_makers.h"
#include "webp_avif_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QSlider>
#include <QTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

class EditorWebpAvifTest : public QObject {
    Q_OBJECT
private slots:
    void opensBothFormatsAndProbesThem();
    void aDamagedFileKeepsThePictureOpen();
    void theChosenFormatIsProbedSavedAndExported();
    void fitToSizeSearchesTheChosenFormatAndTheChoiceIsKept();
    void bestFormatFitChoosesTheFormatAndTheChooserFollows();
    void theOptionsEffortReachesTheAv1AndJpegXlEncoders();
};

namespace {

QString openPhoto(EditorHarness& h, const Picture& picture) {
    const QString path = h.folder() + "photo.png";
    writePngFile(path, picture);
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
    return path;
}

PictureKind kindOfOutput(TForm1& editor) { return sniffKind(test::output(editor)); }

} // namespace

void EditorWebpAvifTest::opensBothFormatsAndProbesThem() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture upright = test::uprightBlocks();
    const struct {
        const char* name;
        Bytes bytes;
        int tolerance;
    } files[] = {
        {"lossless.webp", test::makeWebp(upright, {.lossless = true}), 0},
        // Stored turned a quarter anticlockwise; the container turns it back.
        {"turned.avif", test::makeAvif(test::storedFor(upright, 6), {.rotation = 3}), 4},
    };
    for (const auto& file : files) {
        const QString path = h.folder() + QString::fromLatin1(file.name);
        writeFileAtomically(path, file.bytes);
        h.prompts.openAnswers.push_back({path});
        editor.sSpeedButton1Click();
        QVERIFY2(test::hasPicture(editor), file.name);
        QVERIFY2(test::blockCentreDifference(upright, test::working(editor)) <= file.tolerance, file.name);
        QVERIFY2(!test::output(editor).empty(), file.name);
        QCOMPARE(test::source(editor).bytes, file.bytes);
    }
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorWebpAvifTest::aDamagedFileKeepsThePictureOpen() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = test::makePhotoLikePicture(64, 48);
    const QString good = h.folder() + "good.webp";
    writeFileAtomically(good, test::makeWebp(picture, {.lossless = true}));
    h.prompts.openAnswers.push_back({good});
    editor.sSpeedButton1Click();
    QCOMPARE(test::working(editor), picture);

    Bytes cut = test::makeAvif(test::makePhotoLikePicture(80, 60));
    cut.resize(cut.size() / 2);
    const QString damaged = h.folder() + "cut.avif";
    writeFileAtomically(damaged, cut);
    h.prompts.openAnswers.push_back({damaged});
    editor.sSpeedButton1Click();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 1);
    QVERIFY2(h.prompts.messages("error").value(0).startsWith(QStringLiteral("AVIF error: ")),
             qPrintable(h.prompts.messages("error").value(0)));
    QCOMPARE(test::working(editor), picture);
}

void EditorWebpAvifTest::theChosenFormatIsProbedSavedAndExported() {
    EditorHarness h;
    TForm1& editor = h.create();
    openPhoto(h, test::makePhotoLikePicture(160, 120, 3));
    auto* chooser = h.find<QComboBox>("FormatComboBox");
    QVERIFY(chooser);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(kindOfOutput(editor), PictureKind::Jpeg);
    const Bytes jpeg = test::output(editor);

    const struct {
        int index;
        PictureKind kind;
        const char* filter;
        const char* suffix;
    } formats[] = {{1, PictureKind::Webp, "WEBP|*.webp", ".webp"}, {2, PictureKind::Avif, "AVIF|*.avif", ".avif"}};
    for (const auto& format : formats) {
        chooser->setCurrentIndex(format.index);
        QCOMPARE(kindOfOutput(editor), format.kind);
        QCOMPARE(editor.settings().read(keys::fmt), format.index);
        // The readouts describe that file, and the output pane shows it decoded.
        QCOMPARE(h.find<DigitDisplay>("JvgDigits2")->value(), int(test::output(editor).size() / 1024));
        QCOMPARE(*editor.model().output(), loadPhoto(test::output(editor)).picture);

        // Save proposes the opened name and the format's name with the format's extension, and
        // writes the file as it is.
        const QString saved = h.folder() + "photo-" +
                              QString::fromUtf8(encodeFormatName(EncodeFormat(format.index))) +
                              QString::fromUtf8(format.suffix);
        h.prompts.saveAnswers.push_back(saved);
        editor.sSpeedButton3Click();
        test::settle();
        QCOMPARE(h.prompts.lastSave->fileName, saved);
        QCOMPARE(h.prompts.lastSave->filter, QString::fromUtf8(format.filter));
        QCOMPARE(h.prompts.lastSave->defaultSuffix, QString::fromUtf8(format.suffix));
        QCOMPARE(readFile(saved), test::output(editor));
        // An export is the output decompressed.
        h.prompts.saveAnswers.push_back(h.folder() + "export.png");
        editor.PNG1Click();
        test::settle();
        QCOMPARE(loadPicture(h.folder() + "export.png"), *editor.model().output());
    }
    // Back to JPEG: today's output, byte for byte.
    chooser->setCurrentIndex(0);
    QCOMPARE(test::output(editor), jpeg);
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorWebpAvifTest::fitToSizeSearchesTheChosenFormatAndTheChoiceIsKept() {
    EditorHarness h;
    SettingsStore().write(keys::fmt, 1);
    TForm1& editor = h.create();
    // A new window shows the stored choice, and a load's probe uses it.
    QCOMPARE(h.find<QComboBox>("FormatComboBox")->currentIndex(), 1);
    openPhoto(h, test::makePhotoLikePicture(240, 160, 5));
    QCOMPARE(kindOfOutput(editor), PictureKind::Webp);

    h.prompts.numberAnswers.push_back(3);
    editor.Fittosize1Click();
    test::settle();
    QCOMPARE(kindOfOutput(editor), PictureKind::Webp);
    QVERIFY(test::output(editor).size() <= 3 * 1024);
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), editor.model().figures()->quality);
    QCOMPARE(h.prompts.count("error"), 0);
}

// With "Best in fit" the fit searches every format; the winner (the one encodeForGoal picks for
// the same picture, size and encoder) becomes the chooser's format, the readouts describe its file,
// and later probes stay in it.
void EditorWebpAvifTest::bestFormatFitChoosesTheFormatAndTheChooserFollows() {
    EditorHarness h;
    SettingsStore().write(keys::fitbest, true);
    TForm1& editor = h.create();
    openPhoto(h, test::makePhotoLikePicture(240, 160, 5));
    auto* chooser = h.find<QComboBox>("FormatComboBox");
    auto* best = h.find<QCheckBox>("BestFormatCheckBox");
    QVERIFY(chooser && best);
    // The window shows the stored option, and a click stores the change.
    QVERIFY(best->isChecked());
    best->click();
    QCOMPARE(editor.settings().read(keys::fitbest), false);
    best->click();
    QCOMPARE(editor.settings().read(keys::fitbest), true);
    QCOMPARE(chooser->currentIndex(), 0);

    constexpr int kKb = 3;
    GoalRequest request;
    request.goal = EncodeGoal::largestWithin(kKb * 1024);
    request.bestFormat = true;
    request.jpeg = editorEncoding(editor.settings());
    const GoalEncode expected = encodeForGoal(test::working(editor), request);
    // The fixture is one where a format other than the one chosen wins, so the chooser must follow.
    QVERIFY(expected.format != EncodeFormat::Jpeg);
    h.prompts.numberAnswers.push_back(kKb);
    editor.Fittosize1Click();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 0);
    QCOMPARE(chooser->currentIndex(), int(expected.format));
    QCOMPARE(editor.settings().read(keys::fmt), int(expected.format));
    QCOMPARE(kindOfOutput(editor), outputFormatInfo(expected.format).kind);
    QVERIFY(test::output(editor).size() <= kKb * 1024);
    // The winner's file is the search's, whatever the format.
    QCOMPARE(test::output(editor), expected.file);
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), expected.choice.quality);
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), editor.model().figures()->quality);
    QCOMPARE(h.find<DigitDisplay>("JvgDigits2")->value(), int(test::output(editor).size() / 1024));
}

// The options window's AVIF speed and JPEG XL effort are what the editor's probe encodes with.
void EditorWebpAvifTest::theOptionsEffortReachesTheAv1AndJpegXlEncoders() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = test::makePhotoLikePicture(160, 120, 3);
    openPhoto(h, picture);
    TForm3 options(editor.settings(), &editor);
    options.FormShow();
    auto* speed = options.findChild<QSpinBox*>(QStringLiteral("AvifSpeedSpinBox"));
    auto* effort = options.findChild<QSpinBox*>(QStringLiteral("JxlEffortSpinBox"));
    QVERIFY(speed && effort);
    QCOMPARE(speed->value(), 6);
    QCOMPARE(effort->value(), 7);
    speed->setValue(9);
    effort->setValue(3);
    options.sSpeedButton11Click();
    test::settle();
    QCOMPARE(editor.settings().read(keys::avifspeed), 9);
    QCOMPARE(editor.settings().read(keys::jxleffort), 3);
    auto* chooser = h.find<QComboBox>("FormatComboBox");
    for (const EncodeFormat format : {EncodeFormat::Avif, EncodeFormat::Jxl}) {
        chooser->setCurrentIndex(int(format));
        editor.model().waitUntilIdle();
        EncodeRequest request{format, editor.model().figures()->quality, false, nullptr, {}};
        request.effort.avifSpeed = 9;
        request.effort.jxlEffort = 3;
        Bytes expected;
        encodePicture(test::working(editor), request, expected);
        QCOMPARE(test::output(editor), expected);
    }
}

QTEST_MAIN(EditorWebpAvifTest)
#include "editor_webp_avif_test.moc"

// The editor's quality tools: "Fit to size" finds the highest quality under a size and sets
// the slider there (and says so when even quality 1 is too large), the difference map replaces
// the output picture while it is chosen and follows every probe, and the SSIM readout shows the
// output's similarity with the input.
#include "core/ssimulacra2.h"
#include "core/difference_map.h"
#include "core/encoder_settings.h"
#include "core/jpeg_codec.h"
#include "core/quality_search.h"
#include "core/picture_file.h"
#include "core/readout_texts.h"
#include "core/settings_keys.h"
#include "core/ssim.h"
#include "editor_harness.h"
#include "exif_fixtures.h"
#include "picture_makers.h"
#include "ui/main/difference_legend.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QLocale>
#include <QSlider>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

void open(EditorHarness& h, const Picture& picture) {
    const QString path = h.folder() + QStringLiteral("photo.png");
    writePngFile(path, picture);
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
}

QAction* action(EditorHarness& h, const char* name) { return h.editor->findChild<QAction*>(QString::fromLatin1(name)); }

// The output size the editor's probe writes at a quality: baseline, rewritten progressive.
qint64 progressiveSize(const Picture& picture, int quality) {
    const Bytes baseline = encodeJpeg(picture, {quality, false});
    Bytes progressive;
    transcodeToProgressive(baseline, progressive);
    return qint64(progressive.size());
}

} // namespace

class QualityToolsTest : public QObject {
    Q_OBJECT
private slots:
    void fitToSizeSetsTheHighestFittingQuality_data();
    void fitToSizeSetsTheHighestFittingQuality();
    void fitToSizeBelowQualityOneSaysSoAndSetsOne();
    void fitToSizeAndTheGraphMeasureTheChosenEncoder();
    void graphCountsTheMetadataSaveWrites();
    void fitToSizeWithBestSubsamplingKeepsTheChosenSubsampling();
    void cancelledFitChangesNothing();
    void differenceMapFollowsTheProbes();
    void ssimReadoutMatchesTheOutput();
    void reachScoreSetsTheSmallestQualityThatReachesIt();
};

void QualityToolsTest::fitToSizeSetsTheHighestFittingQuality_data() {
    QTest::addColumn<int>("quality"); // the target is the output size at this quality, in KB
    QTest::newRow("around 40") << 40;
    QTest::newRow("around 85") << 85;
}

void QualityToolsTest::fitToSizeSetsTheHighestFittingQuality() {
    QFETCH(int, quality);
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = test::makePhotoLikePicture(640, 480, 7);
    open(h, picture);
    const int targetKb = int((progressiveSize(picture, quality) + 1023) / 1024);
    h.prompts.numberAnswers.push_back(targetKb);
    editor.Fittosize1Click();
    test::settle();

    const int found = h.find<QSlider>("QualityTrackbar")->value();
    QVERIFY(progressiveSize(picture, found) <= qint64(targetKb) * 1024);
    if (found < 100)
        QVERIFY(progressiveSize(picture, found + 1) > qint64(targetKb) * 1024);
    // The probe ran at the found quality: its output is what the window shows and saves.
    QCOMPARE(editor.model().figures()->quality, found);
    QCOMPARE(qint64(test::output(editor).size()), progressiveSize(picture, found));
    QCOMPARE(editor.settings().read(keys::q), found);
    QCOMPARE(editor.settings().read(keys::fitkb), targetKb);
    QCOMPARE(h.find<GraphPanel>("Graf")->foundQuality(), found);
    QCOMPARE(h.prompts.count("information"), 0);
    // The dialog proposes the last size next time.
    h.prompts.numberAnswers.push_back(std::nullopt);
    editor.Fittosize1Click();
    QCOMPARE(h.prompts.messages("number").last(), QString::number(targetKb));
}

void QualityToolsTest::fitToSizeBelowQualityOneSaysSoAndSetsOne() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = test::makePhotoLikePicture(800, 600, 3);
    open(h, picture);
    h.find<QSlider>("QualityTrackbar")->setValue(90);
    h.prompts.numberAnswers.push_back(1);
    editor.Fittosize1Click();
    test::settle();
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), 1);
    QCOMPARE(editor.model().figures()->quality, 1);
    const qint64 smallestKb = (progressiveSize(picture, 1) + 1023) / 1024;
    QCOMPARE(h.prompts.messages("information"),
             QStringList{QString::fromUtf8(main_texts::kFitUnreachable).arg(smallestKb).arg(1)});
    QCOMPARE(h.prompts.lastNumber->title, QString::fromUtf8(main_texts::kFitTitle));

    // In Czech the dialog and its message are Czech too.
    editor.settings().write(keys::lang, QStringLiteral("Cestina"));
    editor.Button2Click();
    h.prompts.numberAnswers.push_back(1);
    editor.Fittosize1Click();
    test::settle();
    QCOMPARE(h.prompts.lastNumber->title, QString::fromUtf8("Komprimovat na velikost"));
    QCOMPARE(h.prompts.lastNumber->label, QString::fromUtf8("Největší velikost výstupu v KB:"));
    QCOMPARE(h.prompts.messages("information").last(),
             QString::fromUtf8("I kvalita 1 dává %1 KB, víc než %2 KB. Nastavena je kvalita 1.").arg(smallestKb).arg(1));
    QCOMPARE(h.find<QLabel>("SsimPanel")->toolTip().left(19), QString::fromUtf8("Strukturní podobnost").left(19));
    QCOMPARE(h.find<QLabel>("ZoomLabel")->toolTip(), QString::fromUtf8("Přiblížení obou obrázků (Ctrl + kolečko myši)"));
    QCOMPARE(h.batch->windowTitle(), QString::fromUtf8("Hromadná komprese"));
}

// With another encoder in the settings, fit to size searches the sizes of the files that
// encoder writes, the graph plots them, and the found quality's point lies on or below the
// size limit drawn.
// "Reach score" asks for a score and sets the smallest quality whose output reaches it; the score
// readout then shows the output's score. A score no quality reaches sets 100 and says so.
void QualityToolsTest::reachScoreSetsTheSmallestQualityThatReachesIt() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = test::makePhotoLikePicture(320, 240, 7);
    open(h, picture);
    const JpegEncoding encoding = editorEncoding(editor.settings());
    const auto score = [&](int quality) {
        return ssimulacra2(picture, decodeJpeg(encodeJpeg(picture, {quality, encoding})));
    };
    h.prompts.numberAnswers.push_back(60);
    editor.Reachscore1Click();
    test::settle();
    editor.model().waitUntilIdle();
    QCOMPARE(h.prompts.count("error"), 0);
    const int found = h.find<QSlider>("QualityTrackbar")->value();
    QVERIFY2(score(found) >= 60, qPrintable(QString::number(found)));
    QVERIFY(found == 1 || score(found - 1) < 60);
    QCOMPARE(test::output(editor), encodeJpeg(picture, {found, encoding}));
    QCOMPARE(editor.settings().read(keys::fitscore), 60);
    QCOMPARE(h.find<QLabel>("ScorePanel")->text(), scoreText(score(found), QLocale()));

    h.prompts.numberAnswers.push_back(100);
    editor.Reachscore1Click();
    test::settle();
    editor.model().waitUntilIdle();
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), 100);
    QCOMPARE(h.prompts.count("information"), 1);
}

void QualityToolsTest::fitToSizeAndTheGraphMeasureTheChosenEncoder() {
    EditorHarness h;
    TForm1& editor = h.create();
    editor.settings().write(keys::progressive, false);
    editor.settings().write(keys::optimize, true);
    editor.settings().write(keys::subsampling, 444);
    const JpegEncoding chosen{false, true, ChromaSubsampling::S444};
    const Picture picture = test::makePhotoLikePicture(320, 240, 7);
    open(h, picture);
    const auto size = [&](int quality) { return qint64(encodeJpeg(picture, {quality, chosen}).size()); };
    QCOMPARE(test::output(editor), encodeJpeg(picture, {editor.model().figures()->quality, chosen}));

    const int targetKb = int((size(60) + 1023) / 1024);
    h.prompts.numberAnswers.push_back(targetKb);
    editor.Fittosize1Click();
    test::settle();
    const int found = h.find<QSlider>("QualityTrackbar")->value();
    QVERIFY(size(found) <= qint64(targetKb) * 1024);
    QVERIFY(found == 100 || size(found + 1) > qint64(targetKb) * 1024);
    QCOMPARE(test::output(editor), encodeJpeg(picture, {found, chosen}));

    auto* graph = h.find<GraphPanel>("Graf");
    action(h, "Compressiongraph1")->trigger();
    h.find<QPushButton>("sBitBtn15")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!graph->calculation().running(), 60000);
    QCOMPARE(graph->foundQuality(), found);
    const auto& points = graph->points();
    QCOMPARE(points.size(), std::size_t(101));
    for (const graph::Point& point : points)
        QCOMPARE(qint64(point.kb), size(std::max(point.quality, 1)) / 1024);
    QVERIFY(points[std::size_t(found)].kb <= targetKb);
    QVERIFY(found == 100 || size(found + 1) > qint64(targetKb) * 1024);
}

// A photo's metadata goes into every file Save writes; the graph's sizes count it too, so the
// point at the slider's quality is the size readout.
void QualityToolsTest::graphCountsTheMetadataSaveWrites() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Bytes comment(6000, 'c');
    const Bytes photo = test::withSegment(encodeJpeg(test::makePhotoLikePicture(320, 240, 5), {95, false}), 0xFE, comment);
    const QString path = h.folder() + QStringLiteral("photo.jpg");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(photo.data()), qint64(photo.size()));
    }
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    const int quality = editor.model().figures()->quality;
    const qint64 saved = qint64(test::output(editor).size());
    QVERIFY(saved > qint64(comment.size()));

    auto* graph = h.find<GraphPanel>("Graf");
    action(h, "Compressiongraph1")->trigger();
    h.find<QPushButton>("sBitBtn15")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!graph->calculation().running(), 60000);
    QCOMPARE(graph->points().size(), std::size_t(101));
    QCOMPARE(qint64(graph->points()[std::size_t(quality)].kb), saved / 1024);
}

// With "bestsubsampling" fit to size searches every subsampling; the one chosen is stored, so
// that the output, the next probes and Save keep it.
void QualityToolsTest::fitToSizeWithBestSubsamplingKeepsTheChosenSubsampling() {
    EditorHarness h;
    TForm1& editor = h.create();
    editor.settings().write(keys::bestsubsampling, true);
    // Red lines on white, where 4:2:0 loses most.
    Picture picture = test::makeSolidPicture(240, 160, 255, 255, 255);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); x += 3) {
            std::uint8_t* pixel = picture.row(y) + 3 * x;
            pixel[0] = 20;
            pixel[1] = 30;
            pixel[2] = 230;
        }
    open(h, picture);
    const int targetKb = int((encodeJpeg(picture, {80, true}).size() + 1023) / 1024);
    const QualityChoice expected = largestQualityWithinAnySubsampling(picture, qint64(targetKb) * 1024, true);
    QVERIFY(expected.subsampling != ChromaSubsampling::S420); // otherwise nothing here shows the search
    h.prompts.numberAnswers.push_back(targetKb);
    editor.Fittosize1Click();
    test::settle();
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), expected.quality);
    QCOMPARE(editor.settings().read(keys::subsampling), subsamplingSetting(expected.subsampling));
    const JpegEncoding chosen{true, false, expected.subsampling};
    QCOMPARE(test::output(editor), encodeJpeg(picture, {expected.quality, chosen}));
    // The next probe keeps the subsampling.
    h.find<QSlider>("QualityTrackbar")->setValue(50);
    editor.runCompressionProbe();
    test::settle();
    QCOMPARE(test::output(editor), encodeJpeg(picture, {50, chosen}));
}

void QualityToolsTest::cancelledFitChangesNothing() {
    EditorHarness h;
    TForm1& editor = h.create();
    // Before any picture the command asks nothing.
    editor.Fittosize1Click();
    QCOMPARE(h.prompts.count("number"), 0);
    open(h, test::makeGradientPicture(200, 100));
    const Bytes before = test::output(editor);
    const int quality = h.find<QSlider>("QualityTrackbar")->value();
    editor.Fittosize1Click(); // no answer queued: cancelled
    test::settle();
    QCOMPARE(h.prompts.count("number"), 1);
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), quality);
    QVERIFY(test::output(editor) == before);
}

void QualityToolsTest::differenceMapFollowsTheProbes() {
    EditorHarness h;
    TForm1& editor = h.create();
    open(h, test::makePhotoLikePicture(320, 240, 11));
    auto* image2 = h.find<PictureView>("Image2");
    auto* legend = h.find<DifferenceLegend>("DifferenceLegend1");
    QCOMPARE(image2->picture(), editor.model().output());
    QVERIFY(!legend->isVisibleTo(&editor));

    action(h, "Differencemap1")->setChecked(true);
    test::settle();
    const SharedDifferenceMap map = editor.model().differenceMap();
    QVERIFY(map);
    // The pane shows the map of this very output against the input.
    const DifferenceMap expected = makeDifferenceMap(*editor.model().inputView(), *editor.model().output());
    QVERIFY(image2->picture()->operator==(expected.heat));
    QCOMPARE(map->fullScale, expected.fullScale);
    QVERIFY(map->largest > 0);
    QVERIFY(legend->isVisibleTo(&editor));
    QCOMPARE(legend->fullScale(), expected.fullScale);

    // A probe at another quality brings its own map while the view stays chosen.
    h.find<QSlider>("QualityTrackbar")->setValue(10);
    editor.runCompressionProbe();
    test::settle();
    const DifferenceMap atTen = makeDifferenceMap(*editor.model().inputView(), *editor.model().output());
    QVERIFY(editor.model().differenceMap() != map);
    QVERIFY(image2->picture()->operator==(atTen.heat));

    // Switched off: the output picture again, and the map's memory is given back.
    action(h, "Differencemap1")->setChecked(false);
    test::settle();
    QCOMPARE(image2->picture(), editor.model().output());
    QVERIFY(!editor.model().differenceMap());
    QVERIFY(!legend->isVisibleTo(&editor));
    editor.runCompressionProbe();
    test::settle();
    QVERIFY(!editor.model().differenceMap());
}

void QualityToolsTest::ssimReadoutMatchesTheOutput() {
    EditorHarness h;
    TForm1& editor = h.create();
    auto* panel = h.find<QLabel>("SsimPanel");
    QCOMPARE(panel->text(), QString::fromUtf8(main_texts::kNA));
    open(h, test::makePhotoLikePicture(300, 200, 5));
    const double ssim = structuralSimilarity(*editor.model().inputView(), *editor.model().output());
    QVERIFY(ssim > 0.5 && ssim < 1.0);
    QCOMPARE(*editor.model().figures()->ssim, ssim);
    QCOMPARE(panel->text(), ssimText(ssim, QLocale()));

    // A lower quality harms the structure more. The other readouts come first; the SSIM of a
    // picture this small is measured after them, and the panel says so meanwhile.
    QStringList shownWithTheReadouts;
    connect(&editor.model(), &EditorModel::probed, panel, [&] { shownWithTheReadouts << panel->text(); });
    h.find<QSlider>("QualityTrackbar")->setValue(5);
    editor.runCompressionProbe();
    test::settle();
    QCOMPARE(shownWithTheReadouts, QStringList{ssimMeasuringText()});
    QCOMPARE(panel->text(), ssimText(editor.model().figures()->ssim, QLocale()));
    QVERIFY(*editor.model().figures()->ssim < ssim);
}

QTEST_MAIN(QualityToolsTest)
#include "quality_tools_test.moc"

// The editor's EXIF step and information message, the GPS toggle's address, and the
// compression graph panel: its toggle rule, a full calculation against libjpeg-turbo, abort,
// close, and picking a quality by clicking the line.
#include "core/ssimulacra2.h"
#include "core/bmp_writer.h"
#include "core/codec_texts.h"
#include "core/encode_format.h"
#include "core/encoder_settings.h"
#include "core/jpeg_codec.h"
#include "core/photo_load.h"
#include "core/ssim.h"
#include "core/picture_file.h"
#include "core/probe_texts.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "exif/exif_state.h"
#include "exif_fixtures.h"
#include "picture_makers.h"
#include "reference_jpeg.h"
#include "ui/main/gps_view.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSlider>
#include <QToolButton>

using namespace vistrel;
using vistrel::test::EditorHarness;
using vistrel::test::TiffDirectory;

namespace {

// Wraps a small TIFF directory tree in a JPEG: a maker text, a GPS directory with the given
// hemisphere letters, and an EXIF directory with version 0230 and the flash value 1, which the
// information message later shows as "Flash: Yes".
Bytes gpsPhoto(const char* latRef, const char* lonRef) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone");
    TiffDirectory& gps = ifd0.sub(0x8825);
    gps.ascii(0x0001, latRef).rationals(0x0002, {{33, 1}, {51, 1}, {54, 1}});
    // The minutes are the fraction 1250/100 = 12.5 and the seconds are 0, so the reader has to
    // carry the half minute over: the expected text is 151+12+30.
    gps.ascii(0x0003, lonRef).rationals(0x0004, {{151, 1}, {1250, 100}, {0, 1}});
    ifd0.sub(0x8769).undefined(0x9000, "0230").shorts(0x9209, {1});
    return test::jpegWithExif(ifd0.tiff());
}

// Has an EXIF directory but no GPS one, so the indicator must be on while the GPS commands stay
// disabled.
Bytes exifWithoutGps() {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Cam");
    ifd0.sub(0x8769).undefined(0x9000, "0221");
    return test::jpegWithExif(ifd0.tiff());
}

// A valid little-endian TIFF start whose first directory offset is 0xF0 = 240, far beyond the end
// of the eight-byte block.
Bytes brokenExif() { return test::jpegWithExif(Bytes{'I', 'I', 42, 0, 0xF0, 0, 0, 0}); }

// A little-endian TIFF that the picture loader refuses but the EXIF reader reads.
Bytes tiffFile() {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Scanner");
    return ifd0.tiff();
}

// Writes the bytes under the given name, extension included, and opens the file through the
// editor's own button. The harness must have been created first, and the answer must be queued
// before the click.
void open(EditorHarness& h, const QString& name, const Bytes& bytes) {
    const QString path = h.folder() + name;
    writeFileAtomically(path, bytes);
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
}

QAction* action(EditorHarness& h, const char* name) { return h.editor->findChild<QAction*>(QString::fromLatin1(name)); }

GraphPanel* graf(EditorHarness& h) { return h.find<GraphPanel>("Graf"); }

// A series of the graph's chart by name (the chart owns its series, not the window).
template <typename T> T* chartSeries(EditorHarness& h, const char* name) {
    // Returns null when no series has the name, and also when the one found is not of type T,
    // because qobject_cast then fails.
    for (QAbstractSeries* series : h.find<QChartView>("Chart1")->chart()->series())
        if (series->objectName() == QLatin1String(name))
            return qobject_cast<T*>(series);
    return nullptr;
}

// Keeps the event loop running while it waits, up to 60 seconds. Call it after the calculation has
// been started, since it returns at once when nothing is running.
void waitForGraph(EditorHarness& h) {
    QTRY_VERIFY_WITH_TIMEOUT(!graf(h)->calculation().running(), 60000);
}

} // namespace

class GraphExifTest : public QObject {
    Q_OBJECT
private slots:
    void exifStepSetsIndicatorAndCommands_data();
    void exifStepSetsIndicatorAndCommands();
    void informationMessageAndBrokenBlock();
    void gpsToggleNavigatesAndKeepsHemisphere();
    void gpsViewAsksBeforeSendingThePosition();
    void graphToggleRule();
    void graphMatchesLibjpegAndMarksQuality();
    void abortAfterThirtyStartsPlotsTheStartedOnes();
    void everyFormatHasItsCurveAndTheSsimViewPicksFormatAndQuality();
    void webpAndAvifSizesCountTheMetadataTheyCarry();
    void closeDuringCalculationStopsStarting();
};

// The column names and types must match the QFETCH lines of the test. The file contents travel as
// a QByteArray and are turned back into Bytes there.
void GraphExifTest::exifStepSetsIndicatorAndCommands_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("exifEnabled");
    QTest::addColumn<bool>("gpsEnabled");
    QTest::addColumn<int>("errors");
    const auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    const QString on = QString::fromUtf8(main_texts::kExifPresent);
    const QString off = QString::fromUtf8(main_texts::kNA);
    QTest::newRow("GPS photo") << "a.jpg" << bytes(gpsPhoto("N", "E")) << on << true << true << 0;
    QTest::newRow("upper-case extension") << "B.JPG" << bytes(gpsPhoto("S", "W")) << on << true << true << 0;
    QTest::newRow("EXIF without GPS") << "c.jpeg" << bytes(exifWithoutGps()) << on << true << false << 0;
    QTest::newRow("no EXIF") << "d.jpg" << bytes(test::plainJpeg()) << off << false << false << 0;
    // The bytes are the same as in the first row and only the name differs, so the EXIF step goes
    // by the extension. The file itself still opens without an error.
    QTest::newRow("JPEG named .png") << "e.png" << bytes(gpsPhoto("N", "E")) << off << false << false << 0;
    // A damaged block still counts as EXIF being present: the indicator and the EXIF command are
    // on, GPS is off and no error message appears.
    QTest::newRow("broken block") << "f.jpg" << bytes(brokenExif()) << on << true << false << 0;
    // The EXIF step runs before the decode: the refused file's EXIF shows.
    QTest::newRow("refused TIFF") << "g.tif" << bytes(tiffFile()) << on << true << false << 1;
}

void GraphExifTest::exifStepSetsIndicatorAndCommands() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, panel);
    QFETCH(bool, exifEnabled);
    QFETCH(bool, gpsEnabled);
    QFETCH(int, errors);
    EditorHarness h;
    h.create();
    // A GPS photo first: every following state must replace its state entirely.
    open(h, QStringLiteral("first.jpg"), gpsPhoto("N", "E"));
    QVERIFY(h.find<QToolButton>("GEObutton")->isEnabled());

    open(h, name, Bytes(bytes.begin(), bytes.end()));
    QCOMPARE(h.find<QLabel>("sPanel3")->text(), panel);
    QCOMPARE(action(h, "EXIF1")->isEnabled(), exifEnabled);
    QCOMPARE(h.find<QToolButton>("GEObutton")->isEnabled(), gpsEnabled);
    QCOMPARE(action(h, "GPSinfo1")->isEnabled(), gpsEnabled);
    QCOMPARE(h.prompts.count("error"), errors);
    if (errors)
        QVERIFY2(h.prompts.messages("error").first().startsWith(QLatin1String(codec_texts::kTiffErrorPrefix)),
                 qPrintable(h.prompts.messages("error").first()));
    if (!gpsEnabled) {
        QVERIFY(h.editor->model().exif().gps.latitude.isEmpty());
        QVERIFY(h.editor->model().exif().gps.longitude.isEmpty());
    }
}

void GraphExifTest::informationMessageAndBrokenBlock() {
    EditorHarness h;
    h.create();
    open(h, QStringLiteral("photo.jpg"), gpsPhoto("N", "E"));
    QTest::mouseClick(h.find<QLabel>("sPanel3"), Qt::LeftButton);
    QTRY_COMPARE(h.prompts.count("information"), 1);
    action(h, "EXIF1")->trigger();
    const QStringList shown = h.prompts.messages("information");
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0].startsWith(QStringLiteral("EXIF version: 0230\rFile Name: photo.jpg\r\nFile Size: ")));
    // No dimensions are recorded: no "Dimensions: 0 x 0". The position closes the summary.
    QVERIFY(!shown[0].contains(QStringLiteral("Dimensions")));
    QVERIFY(shown[0].endsWith(QStringLiteral("\r\nFlash: Yes\r\nGPS Position: 33.865000, 151.208333")));
    QCOMPARE(shown[1], shown[0]);
    QCOMPARE(h.prompts.lastActions, (QStringList{QString::fromUtf8(main_texts::kCopyPosition),
                                                 QString::fromUtf8(main_texts::kOpenInBrowser)}));

    // Copy puts the position on the clipboard as text.
    h.prompts.actionAnswers.push_back(0);
    action(h, "EXIF1")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("33.865000, 151.208333"));
    // Open in browser asks first whether the position may go to the map site; refused, nothing
    // is opened and the question comes again next time.
    h.prompts.actionAnswers.push_back(1);
    action(h, "EXIF1")->trigger();
    QCOMPARE(h.prompts.count("question"), 1);
    QVERIFY(h.prompts.messages("question").first().contains(h.editor->settings().read(keys::mapurl)));
    QCOMPARE(h.editor->settings().read(keys::mapconsent), false);
    h.prompts.shown.clear();

    open(h, QStringLiteral("broken.jpg"), brokenExif());
    QTest::mouseClick(h.find<QLabel>("sPanel3"), Qt::LeftButton);
    QTRY_COMPARE(h.prompts.count("information"), 1);
    const QString broken = h.prompts.messages("information").last();
    QVERIFY(broken.startsWith(QStringLiteral("EXIF version: \rFile Name: broken.jpg\r\nExif Error: ")));

    // Without EXIF a click shows nothing.
    open(h, QStringLiteral("plain.jpg"), test::plainJpeg());
    QTest::mouseClick(h.find<QLabel>("sPanel3"), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(h.prompts.count("information"), 1);
}

void GraphExifTest::gpsToggleNavigatesAndKeepsHemisphere() {
    EditorHarness h;
    h.create();
    // A base nobody answers: the address is what this test checks; the web view's own loading
    // is tested with a served page in gps_view_test.
    h.editor->settings().write(keys::mapurl, QStringLiteral("http://127.0.0.1:9"));
    h.editor->settings().write(keys::mapconsent, true); // the question is tested on its own
    open(h, QStringLiteral("south.jpg"), gpsPhoto("S", "W"));
    const exif::GpsTexts& gps = h.editor->model().exif().gps;
    QCOMPARE(gps.latitude, QStringLiteral("33+51+54+"));
    QCOMPARE(gps.longitude, QStringLiteral("151+12+30"));
    auto* view = h.find<GpsView>("sGroupBox1");
    QVERIFY(view->isHidden());
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    action(h, "GPSinfo1")->trigger();
    QVERIFY(!view->isHidden());
    // The view lies over the two picture panes only, not over the toolbar, the quality bar or
    // the status bar, and keeps doing so when the window changes size.
    const auto onWindow = [&h](const QWidget* widget) {
        return QRect(widget->mapTo(h.editor.get(), QPoint()), widget->size());
    };
    const auto panes = [&] { return onWindow(h.find<QWidget>("LeftIMGPanel")).united(onWindow(h.find<QWidget>("RightIMGPanel"))); };
    QCOMPARE(onWindow(view), panes());
    for (const char* name : {"sPanel6", "sPanel1", "statusBar"})
        QVERIFY2(!onWindow(view).intersects(onWindow(h.find<QWidget>(name))), name);
    h.editor->resize(h.editor->width() + 200, h.editor->height() + 120);
    QTRY_COMPARE(onWindow(view), panes());
    QCOMPARE(h.find<QLineEdit>("sEdit1")->text(), QStringLiteral("http://127.0.0.1:9/maps?q=-33+51+54+-151+12+30"));
    h.find<QLineEdit>("sEdit1")->setText(QStringLiteral("typed"));
    h.find<QToolButton>("GEObutton")->click();
    QVERIFY(view->isHidden());
    QCOMPARE(h.find<QLineEdit>("sEdit1")->text(), QStringLiteral("http://127.0.0.1:9/maps?q=-33+51+54+-151+12+30"));
    // Opening a file hides the view.
    action(h, "GPSinfo1")->trigger();
    QVERIFY(!view->isHidden());
    open(h, QStringLiteral("north.jpg"), gpsPhoto("N", "E"));
    QVERIFY(view->isHidden());
}

void GraphExifTest::gpsViewAsksBeforeSendingThePosition() {
    EditorHarness h;
    h.create();
    h.editor->settings().write(keys::mapurl, QStringLiteral("http://127.0.0.1:9"));
    open(h, QStringLiteral("north.jpg"), gpsPhoto("N", "E"));
    auto* view = h.find<GpsView>("sGroupBox1");

    // Refused: nothing is loaded; the view gives the position as text and says why.
    h.prompts.questionAnswers.push_back(false);
    action(h, "GPSinfo1")->trigger();
    QCOMPARE(h.prompts.count("question"), 1);
    QVERIFY(h.prompts.messages("question").first().contains(QStringLiteral("http://127.0.0.1:9")));
    QVERIFY(!view->isHidden());
    QVERIFY(view->browser() == nullptr);
    QVERIFY(view->fallback()->text().contains(QStringLiteral("33.865000, 151.208333")));
    QVERIFY(view->fallback()->text().contains(QString::fromUtf8(main_texts::kMapNotSent)));
    QCOMPARE(h.editor->settings().read(keys::mapconsent), false);
    // Hiding asks nothing; the next showing asks again.
    action(h, "GPSinfo1")->trigger();
    QVERIFY(view->isHidden());
    QCOMPARE(h.prompts.count("question"), 1);

    // Agreed once: the map loads, and the question is not asked again.
    h.prompts.questionAnswers.push_back(true);
    action(h, "GPSinfo1")->trigger();
    QCOMPARE(h.prompts.count("question"), 2);
    QVERIFY(view->browser() != nullptr);
    QCOMPARE(h.editor->settings().read(keys::mapconsent), true);
    action(h, "GPSinfo1")->trigger();
    action(h, "GPSinfo1")->trigger();
    QCOMPARE(h.prompts.count("question"), 2);
}

void GraphExifTest::graphToggleRule() {
    EditorHarness h;
    h.create();
    open(h, "small.bmp", encodeBmp(test::makePhotoLikePicture(32, 24)));
    GraphPanel* panel = graf(h);
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->size(), QSize(409, 326));

    // The batch window's run tells the editor; the graph refuses to open meanwhile.
    emit h.batch->run().runningChanged(true);
    h.find<QToolButton>("sSpeedButton7")->click();
    emit h.batch->run().runningChanged(false);
    QVERIFY(panel->isHidden());

    h.editor->resize(1100, 700);
    action(h, "Compressiongraph1")->trigger();
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->pos(), QPoint(1100 / 2 - 409 / 2, 700 / 2 - 326 / 2 - 65));
    h.editor->resize(1200, 640);
    h.find<QToolButton>("sSpeedButton7")->click();
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->pos(), QPoint(1200 / 2 - 409 / 2, 640 / 2 - 326 / 2 - 65));
}

void GraphExifTest::graphMatchesLibjpegAndMarksQuality() {
    EditorHarness h;
    h.create();
    const Picture picture = test::makePhotoLikePicture(96, 64);
    open(h, "photo.bmp", encodeBmp(picture));

    action(h, "Compressiongraph1")->trigger();
    h.find<QPushButton>("sBitBtn15")->click();
    QVERIFY(!h.find<QPushButton>("sBitBtn15")->isEnabled());
    waitForGraph(h);
    QVERIFY(h.find<QPushButton>("sBitBtn15")->isEnabled());
    QVERIFY(h.find<QWidget>("panel_processing")->isHidden());

    auto* series = chartSeries<QLineSeries>(h, "Series1");
    QVERIFY(series);
    QCOMPARE(series->count(), 101);
    // The sizes are those of the files Save writes: progressive, as the settings say by default.
    const auto savedKb = [&picture](int q) { return test::referenceEncode(picture, q, true).size / 1024; };
    for (int q = 0; q <= 100; ++q) {
        QCOMPARE(series->at(q).x(), double(q));
        QCOMPARE(series->at(q).y(), double(savedKb(q)));
    }
    QCOMPARE(series->at(0).y(), series->at(1).y());
    const QStringList lines = graf(h)->calculation().lines();
    QCOMPARE(lines.first(), QStringLiteral("000|%1").arg(savedKb(1)));
    QCOMPARE(lines.last(), QStringLiteral("100|%1").arg(savedKb(100)));

    // Another encoder in the settings: the next calculation plots its sizes.
    h.editor->settings().write(keys::progressive, false);
    h.editor->settings().write(keys::optimize, true);
    h.editor->settings().write(keys::subsampling, 444);
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);
    const JpegEncoding chosen{false, true, ChromaSubsampling::S444};
    QCOMPARE(series->count(), 101);
    for (int q = 0; q <= 100; q += 10)
        QCOMPARE(series->at(q).y(), double(encodeJpeg(picture, {std::max(q, 1), chosen}).size() / 1024));
    h.editor->settings().write(keys::progressive, true);
    h.editor->settings().write(keys::optimize, false);
    h.editor->settings().write(keys::subsampling, 420);
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);

    // The slider's quality is marked on the line.
    auto* mark = chartSeries<QScatterSeries>(h, "QualityMark");
    QVERIFY(mark);
    QCOMPARE(mark->count(), 1);
    QCOMPARE(mark->at(0).x(), double(h.find<QSlider>("QualityTrackbar")->value()));

    // A click in the plot at quality 40 sets the slider there and probes at 40.
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    auto* view = h.find<QChartView>("Chart1");
    QChart* chart = view->chart();
    const QPointF at = chart->mapToPosition(QPointF(40, series->at(40).y()), series);
    const QPoint click = view->mapFromScene(chart->mapToScene(at));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    // Waits on this editor alone: the hover's tool tip window may come and go meanwhile.
    h.editor->model().waitUntilIdle();
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), 40);
    QVERIFY(h.editor->model().figures());
    QCOMPARE(h.editor->model().figures()->quality, 40);
    QCOMPARE(mark->at(0).x(), 40.0);

    // Toggling twice clears the chart.
    h.find<QToolButton>("sSpeedButton7")->click();
    h.find<QToolButton>("sSpeedButton7")->click();
    QVERIFY(!graf(h)->isHidden());
    QCOMPARE(series->count(), 0);
}

// WebP and AVIF get curves of their own beside JPEG's, named in the legend; their sizes are
// those of the formats' files at each quality and their SSIM that of the decoded file. The
// second view plots the same sizes against SSIM, and a click there picks the nearest point's
// format and quality for the editor.
void GraphExifTest::everyFormatHasItsCurveAndTheSsimViewPicksFormatAndQuality() {
    EditorHarness h;
    h.create();
    const Picture picture = test::makePhotoLikePicture(96, 64);
    open(h, "photo.bmp", encodeBmp(picture));
    action(h, "Compressiongraph1")->trigger();
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);
    const graph::Calculation& calculation = graf(h)->calculation();

    const struct {
        const char* series;
        EncodeFormat format;
        const char* name;
    } curves[] = {{"Series1", EncodeFormat::Jpeg, "JPEG"},
                  {"Series2", EncodeFormat::Webp, "WebP"},
                  {"Series3", EncodeFormat::Avif, "AVIF"},
                  {"Series4", EncodeFormat::Jxl, "JPEG XL"}};
    QSet<QRgb> colours;
    for (const auto& curve : curves) {
        auto* series = chartSeries<QLineSeries>(h, curve.series);
        QVERIFY2(series, curve.series);
        QCOMPARE(series->count(), 101);
        QCOMPARE(series->name(), QString::fromLatin1(curve.name));
        colours.insert(series->pen().color().rgb());
        const auto& points = calculation.formatPoints(curve.format);
        QCOMPARE(int(points.size()), 101);
        for (int q : {0, 1, 37, 100}) {
            Bytes file;
            if (curve.format == EncodeFormat::Jpeg)
                file = encodeJpeg(picture, {std::max(q, 1), editorEncoding(h.editor->settings())});
            else
                encodePicture(picture, {curve.format, std::max(q, 1), false, nullptr, {4, 6, 1}}, file);
            QCOMPARE(points[std::size_t(q)].quality, q);
            QCOMPARE(series->at(q), QPointF(q, double(file.size() / 1024)));
            QCOMPARE(points[std::size_t(q)].ssim, structuralSimilarity(picture, decodeEncoded(curve.format, file), 1));
        }
        QVERIFY(points.back().ssim > points[10].ssim);
    }
    QCOMPARE(colours.size(), 4);
    // The legend names the four curves and nothing else.
    QStringList legend;
    for (QLegendMarker* marker : h.find<QChartView>("Chart1")->chart()->legend()->markers())
        if (marker->isVisible())
            legend << marker->label();
    QCOMPARE(legend, (QStringList{"JPEG", "WebP", "AVIF", "JPEG XL"}));

    // The SSIM view: the same sizes, at each file's SSIM.
    auto* view = h.find<QChartView>("Chart1");
    auto* avif = chartSeries<QLineSeries>(h, "Series3");
    const QList<QPointF> byQuality = chartSeries<QLineSeries>(h, "Series1")->points();
    h.find<QPushButton>("SsimViewButton")->click();
    QVERIFY(graf(h)->ssimView());
    for (const auto& curve : curves) {
        auto* series = chartSeries<QLineSeries>(h, curve.series);
        const auto& points = calculation.formatPoints(curve.format);
        QCOMPARE(series->count(), 101);
        for (int q = 0; q <= 100; q += 25)
            QCOMPARE(series->at(q), QPointF(points[std::size_t(q)].ssim, double(points[std::size_t(q)].bytes / 1024)));
    }
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    QChart* chart = view->chart();
    // A point of the AVIF curve no other curve's point lies within a few pixels of on the screen (the
    // curves' places differ between library versions), so the click can only mean it.
    int picked = -1;
    for (int q = 30; q <= 90 && picked < 0; ++q) {
        const QPointF here = chart->mapToPosition(avif->at(q), avif);
        double nearest = 1e9;
        for (QAbstractSeries* other : chart->series())
            if (auto* line = qobject_cast<QLineSeries*>(other); line && line != avif && line->count() > 0)
                for (const QPointF& point : line->points()) {
                    const QPointF d = chart->mapToPosition(point, line) - here;
                    nearest = std::min(nearest, std::hypot(d.x(), d.y()));
                }
        if (nearest > 3)
            picked = q;
    }
    QVERIFY(picked >= 0);
    const QPointF at = chart->mapToPosition(avif->at(picked), avif);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(chart->mapToScene(at)));
    h.editor->model().waitUntilIdle();
    QCOMPARE(h.find<QComboBox>("FormatComboBox")->currentIndex(), int(EncodeFormat::Avif));
    QCOMPARE(h.editor->settings().read(keys::fmt), int(EncodeFormat::Avif));
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), picked);
    QCOMPARE(h.editor->model().figures()->quality, picked);
    QCOMPARE(loadPhoto(*h.editor->model().sharedOutputJpeg()).kind, PictureKind::Avif);
    // The quality mark follows onto the chosen format's curve, and back when JPEG is chosen.
    auto* mark = chartSeries<QScatterSeries>(h, "QualityMark");
    QCOMPARE(mark->count(), 1);
    QCOMPARE(mark->at(0), avif->at(picked));
    h.find<QComboBox>("FormatComboBox")->setCurrentIndex(int(EncodeFormat::Jpeg));
    h.editor->model().waitUntilIdle();
    QCOMPARE(mark->at(0), chartSeries<QLineSeries>(h, "Series1")->at(picked));

    // The score view takes the SSIM view's place: each file at its perceptual score, on the
    // score's own axis.
    h.find<QPushButton>("ScoreViewButton")->click();
    QVERIFY(graf(h)->scoreView() && !graf(h)->ssimView());
    for (const auto& curve : curves) {
        auto* series = chartSeries<QLineSeries>(h, curve.series);
        const auto& points = calculation.formatPoints(curve.format);
        for (int q = 0; q <= 100; q += 50)
            QCOMPARE(series->at(q), QPointF(points[std::size_t(q)].score, double(points[std::size_t(q)].bytes / 1024)));
        QVERIFY(points.back().score > points[10].score);
    }
    const Bytes jpeg = encodeJpeg(picture, {50, editorEncoding(h.editor->settings())});
    QCOMPARE(calculation.formatPoints(EncodeFormat::Jpeg)[50].score, ssimulacra2(picture, decodeJpeg(jpeg), 1));

    // Back to the quality view: JPEG's curve as it was.
    h.find<QPushButton>("ScoreViewButton")->click();
    QCOMPARE(chartSeries<QLineSeries>(h, "Series1")->points(), byQuality);
}

// A photo's EXIF block goes into the WebP and AVIF files Save writes: the graph counts it.
void GraphExifTest::webpAndAvifSizesCountTheMetadataTheyCarry() {
    EditorHarness h;
    h.create();
    open(h, "exif.jpg", exifWithoutGps());
    QVERIFY(h.editor->model().metadata());
    action(h, "Compressiongraph1")->trigger();
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);
    const Picture& working = *h.editor->model().working();
    const PhotoMetadata written =
        metadataForOutput(*h.editor->model().metadata(), MetaKeep::All, working.width(), working.height());
    for (EncodeFormat format : {EncodeFormat::Webp, EncodeFormat::Avif}) {
        Bytes with, without;
        encodePicture(working, {format, 60, false, &written, {4, 6, 1}}, with);
        encodePicture(working, {format, 60, false, nullptr, {4, 6, 1}}, without);
        QVERIFY(with.size() > without.size());
        QCOMPARE(graf(h)->calculation().formatPoints(format).at(60).bytes, qint64(with.size()));
    }
}

void GraphExifTest::abortAfterThirtyStartsPlotsTheStartedOnes() {
    EditorHarness h;
    h.create();
    open(h, "photo.bmp", encodeBmp(test::makePhotoLikePicture(320, 240)));
    action(h, "Compressiongraph1")->trigger();
    GraphPanel* panel = graf(h);
    QObject::connect(&panel->calculation(), &graph::Calculation::workerStarted, panel, [&h](int quality) {
        if (quality == 30)
            h.find<QPushButton>("sBitBtn16")->click();
    });
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);
    QCOMPARE(h.prompts.messages("warning"), QStringList{QString::fromUtf8(main_texts::kAbortedByUser)});
    const auto& points = panel->points();
    QCOMPARE(int(points.size()), 31);
    for (int q = 0; q <= 30; ++q)
        QCOMPARE(points[std::size_t(q)].quality, q);
}

void GraphExifTest::closeDuringCalculationStopsStarting() {
    EditorHarness h;
    h.create();
    open(h, "photo.bmp", encodeBmp(test::makePhotoLikePicture(320, 240)));
    h.find<QToolButton>("sSpeedButton7")->click();
    GraphPanel* panel = graf(h);
    QObject::connect(&panel->calculation(), &graph::Calculation::workerStarted, panel, [&h](int quality) {
        if (quality == 10)
            h.find<QToolButton>("sButton5")->click();
    });
    h.find<QPushButton>("sBitBtn15")->click();
    waitForGraph(h);
    QVERIFY(panel->isHidden());
    QCOMPARE(int(panel->points().size()), 11);
    // Reopening shows an empty chart.
    h.find<QToolButton>("sSpeedButton7")->click();
    QVERIFY(!panel->isHidden());
    QCOMPARE(chartSeries<QLineSeries>(h, "Series1")->count(), 0);
}

QTEST_MAIN(GraphExifTest)
#include "graph_exif_test.moc"

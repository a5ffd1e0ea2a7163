// The view follows every quality change: the visible region of the output first, then the whole
// probe, coalesced; readouts marked pending until it lands; readouts found earlier shown at
// once; the split view; the first view fitted and the window's place kept.
#include "core/bmp_writer.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/readout_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor_harness.h"
#include "imaging/effect_table.h"
#include "support/picture_makers.h"
#include "ui/main/digit_display.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// Opens a photo-like width x height picture in a shown editor of the given size.
TForm1& openShown(EditorHarness& h, int width, int height, QSize window = QSize(1200, 800)) {
    TForm1& editor = h.create();
    const QString path = h.folder() + QStringLiteral("photo.bmp");
    writeFileAtomically(path, encodeBmp(test::makePhotoLikePicture(width, height, 5)));
    editor.resize(window);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        qFatal("editor window not exposed");
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    return editor;
}

QColor pixelOf(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.at(x, y);
    return QColor(p[2], p[1], p[0]);
}

} // namespace

class LiveViewTest : public QObject {
    Q_OBJECT
private slots:
    void aBurstOfChangesEndsInOneProbeAtTheLast();
    void theVisibleRegionComesFirstAndEqualsTheWholeOutput();
    void noRegionWhenLivePreviewIsOff();
    void aPatchIsDrawnOverThePictureUntilTheNextOne();
    void otherFormatsKeepTheLastOutputUntilTheProbeLands();
    void readoutsArePendingUntilTheProbeLands();
    void returningToAQualityShowsItsReadoutsAtOnce();
    void splitViewShowsInputLeftAndOutputRight();
    void splitViewChosenBeforeIsThereAtTheNextStart();
    void largePictureOpensFittedAndTheZoomModeStays();
    void windowPlaceAndMaximisedStateStay();
};

void LiveViewTest::aBurstOfChangesEndsInOneProbeAtTheLast() {
    EditorHarness h;
    TForm1& editor = openShown(h, 1600, 1200);
    auto* slider = h.find<QSlider>("QualityTrackbar");
    QSignalSpy probes(&editor.model(), &EditorModel::probed);
    // Twenty changes faster than a probe: each replaces the one before it.
    for (int quality = 30; quality < 50; ++quality)
        slider->setValue(quality);
    test::settle();
    QCOMPARE(probes.count(), 1);
    QCOMPARE(editor.model().figures()->quality, 49);
    QCOMPARE(test::output(editor), encodeJpeg(test::working(editor), {49, true}));
    QCOMPARE(h.find<QLabel>("sPanel2")->text(), qualityText(49));

    // The same probe asked for again while it is on its way is that one probe.
    probes.clear();
    slider->setValue(60);
    editor.runCompressionProbe();
    QTest::mouseRelease(slider, Qt::LeftButton);
    test::settle();
    QCOMPARE(probes.count(), 1);
    QCOMPARE(editor.model().figures()->quality, 60);
}

void LiveViewTest::theVisibleRegionComesFirstAndEqualsTheWholeOutput() {
    EditorHarness h;
    h.startAtActualSize();
    TForm1& editor = openShown(h, 2400, 1800);
    auto* view = h.find<PictureView>("Image2");
    auto* box = h.find<QScrollArea>("ScrollBox2");
    box->horizontalScrollBar()->setValue(333);
    box->verticalScrollBar()->setValue(517);
    QSignalSpy regions(&editor.model(), &EditorModel::regionReady);
    QSignalSpy probes(&editor.model(), &EditorModel::probed);

    // The arrow key asks for the region the pane shows; it is drawn over the older output
    // before the whole probe lands.
    h.find<QSlider>("QualityTrackbar")->setFocus();
    QTest::keyClick(h.find<QSlider>("QualityTrackbar"), Qt::Key_Down);
    QTRY_COMPARE(regions.count(), 1);
    const auto rect = regions.at(0).at(1).value<PixelRect>();
    const auto pixels = regions.at(0).at(2).value<SharedPicture>();
    QCOMPARE(regions.at(0).at(0).toInt(), 73);
    QVERIFY(probes.isEmpty() || view->hasPatch() == false);
    // It covers the pane: from the scroll position, the viewport's size.
    QVERIFY(rect.x <= 333 && rect.y <= 517);
    QVERIFY(rect.x + rect.width >= 333 + box->viewport()->width());
    QVERIFY(rect.y + rect.height >= 517 + box->viewport()->height());
    QVERIFY(double(rect.width) * rect.height < 0.4 * 2400 * 1800);

    test::settle();
    QCOMPARE(probes.count(), 1);
    QVERIFY(!view->hasPatch());
    const Picture whole = decodeJpeg(test::output(editor));
    QCOMPARE(test::output(editor), encodeJpeg(test::working(editor), {73, true}));
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            if (pixelOf(*pixels, x, y) != pixelOf(whole, rect.x + x, rect.y + y))
                QFAIL(qPrintable(QStringLiteral("region pixel %1,%2 differs").arg(x).arg(y)));
}

void LiveViewTest::noRegionWhenLivePreviewIsOff() {
    EditorHarness h;
    h.startAtActualSize();
    TForm1& editor = openShown(h, 2400, 1800);
    editor.settings().write(keys::livepreview, false);
    QSignalSpy regions(&editor.model(), &EditorModel::regionReady);
    h.find<QSlider>("QualityTrackbar")->setValue(40);
    test::settle();
    QCOMPARE(regions.count(), 0);
    QCOMPARE(editor.model().figures()->quality, 40);
    // On again, but at fit zoom the pane shows the whole picture: the whole probe is as quick.
    editor.settings().write(keys::livepreview, true);
    h.find<QAction>("Zoomtofit1")->trigger();
    h.find<QSlider>("QualityTrackbar")->setValue(41);
    test::settle();
    QCOMPARE(regions.count(), 0);
}

void LiveViewTest::aPatchIsDrawnOverThePictureUntilTheNextOne() {
    PictureView view;
    view.setPicture(share(test::makeSolidPicture(40, 30, 10, 20, 30)));
    const SharedPicture patch = share(test::makeSolidPicture(8, 6, 200, 100, 50));
    for (const double zoom : {1.0, 2.0, 0.5}) {
        view.setZoom(zoom);
        view.setPatch(QRect(16, 12, 8, 6), patch);
        QVERIFY(view.hasPatch());
        const QImage shown = view.grab().toImage();
        const auto at = [&](int x, int y) { return shown.pixelColor(int(x * zoom), int(y * zoom)); };
        QCOMPARE(at(18, 14), QColor(50, 100, 200));
        QCOMPARE(at(10, 14), QColor(30, 20, 10));
        QCOMPARE(at(18, 22), QColor(30, 20, 10));
    }
    // A patch of another size than its place is refused; a new picture drops the patch.
    view.setPicture(share(test::makeSolidPicture(40, 30, 10, 20, 30)));
    QVERIFY(!view.hasPatch());
    view.setPatch(QRect(0, 0, 5, 5), patch);
    QVERIFY(!view.hasPatch());
}

void LiveViewTest::otherFormatsKeepTheLastOutputUntilTheProbeLands() {
    EditorHarness h;
    h.startAtActualSize();
    TForm1& editor = openShown(h, 2400, 1800);
    editor.settings().write(keys::fmt, int(EncodeFormat::Webp));
    editor.applyStoredSettings();
    test::settle();
    const Bytes at74 = test::output(editor);
    const SharedPicture shown = h.find<PictureView>("Image2")->picture();
    QSignalSpy regions(&editor.model(), &EditorModel::regionReady);
    h.find<QSlider>("QualityTrackbar")->setValue(60);
    // The pane keeps the last whole output; the readouts wait for the new one.
    QCOMPARE(h.find<PictureView>("Image2")->picture(), shown);
    QCOMPARE(h.find<QLabel>("sPanel7")->text(), differencePendingText());
    test::settle();
    QCOMPARE(regions.count(), 0);
    const Bytes at60 = test::output(editor);
    QVERIFY(at60 != at74);
    QCOMPARE(*h.find<PictureView>("Image2")->picture(), decodeEncoded(EncodeFormat::Webp, at60));
    // Back at 74: the kept file, decoded.
    h.find<QSlider>("QualityTrackbar")->setValue(74);
    test::settle();
    QCOMPARE(test::output(editor), at74);
    QCOMPARE(*editor.model().output(), decodeEncoded(EncodeFormat::Webp, at74));
}

void LiveViewTest::readoutsArePendingUntilTheProbeLands() {
    EditorHarness h;
    TForm1& editor = openShown(h, 1600, 1200);
    auto* slider = h.find<QSlider>("QualityTrackbar");
    auto* ratio = h.find<QLabel>("sPanel300");
    auto* difference = h.find<QLabel>("sPanel7");
    auto* ssim = h.find<QLabel>("SsimPanel");
    auto* size = h.find<DigitDisplay>("JvgDigits2");
    const QColor lit = size->litColour();

    slider->setValue(20);
    // The label says 20 at once; nothing else claims to be of 20 before its probe lands.
    QCOMPARE(h.find<QLabel>("sPanel2")->text(), qualityText(20));
    QCOMPARE(ratio->text(), ratioPendingText());
    QCOMPARE(difference->text(), differencePendingText());
    QCOMPARE(ssim->text(), ssimMeasuringText());
    QVERIFY(size->litColour() != lit);
    test::settle();
    const Bytes at20 = test::output(editor);
    QCOMPARE(size->value(), int(at20.size() / 1024));
    QVERIFY(ratio->text() != ratioPendingText());
    QVERIFY(difference->text() != differencePendingText());
    QVERIFY(ssim->text() != ssimMeasuringText());
    QVERIFY(size->litColour() != QColor(150, 150, 150));
}

void LiveViewTest::returningToAQualityShowsItsReadoutsAtOnce() {
    EditorHarness h;
    TForm1& editor = openShown(h, 1600, 1200);
    auto* slider = h.find<QSlider>("QualityTrackbar");
    auto* difference = h.find<QLabel>("sPanel7");
    auto* ssim = h.find<QLabel>("SsimPanel");
    auto* size = h.find<DigitDisplay>("JvgDigits2");
    slider->setValue(54);
    test::settle();
    const Bytes at54 = test::output(editor);
    const QString difference54 = difference->text();
    const QString ssim54 = ssim->text();
    slider->setValue(57);
    test::settle();
    QVERIFY(test::output(editor) != at54);

    // Back at 54: its readouts before any probe ran, then the same file from the probe.
    QSignalSpy probes(&editor.model(), &EditorModel::probed);
    slider->setValue(54);
    QVERIFY(probes.isEmpty());
    QCOMPARE(size->value(), int(at54.size() / 1024));
    QCOMPARE(difference->text(), difference54);
    QCOMPARE(ssim->text(), ssim54);
    test::settle();
    QCOMPARE(test::output(editor), at54);
    QCOMPARE(*editor.model().output(), decodeJpeg(at54));
    QCOMPARE(difference->text(), difference54);

    // Another picture (an effect) has none of them; nor have other encoder settings.
    h.find<QAction>("Invert1")->trigger();
    test::settle();
    slider->setValue(57);
    QCOMPARE(difference->text(), differencePendingText());
    test::settle();
    editor.settings().write(keys::subsampling, 444);
    slider->setValue(54);
    QCOMPARE(difference->text(), differencePendingText());
    test::settle();
    QCOMPARE(test::output(editor),
             encodeJpeg(test::working(editor), {54, JpegEncoding(true, false, ChromaSubsampling::S444)}));

    // An amount try-out shows a picture that is not the working one: its output is no output of
    // the working picture, so later probes at its quality encode the working picture.
    editor.settings().write(keys::subsampling, 420);
    ProbeParams params = editor.probeParams();
    params.quality = 30;
    editor.model().amountTry(EffectId::Lightness, 60, true, params);
    test::settle();
    slider->setValue(31);
    test::settle();
    slider->setValue(30);
    test::settle();
    QCOMPARE(test::output(editor), encodeJpeg(test::working(editor), {30, true}));
}

void LiveViewTest::splitViewShowsInputLeftAndOutputRight() {
    EditorHarness h;
    h.startAtActualSize();
    TForm1& editor = openShown(h, 900, 500);
    h.find<QSlider>("QualityTrackbar")->setValue(2); // an output far from the input
    test::settle();
    auto* split = h.find<QAction>("Splitview1");
    auto* view = h.find<PictureView>("Image2");
    auto* box = h.find<QScrollArea>("ScrollBox2");
    QVERIFY(split && h.find<QWidget>("SplitButton"));
    // Its shortcut is its own.
    QVERIFY(!split->shortcut().isEmpty());
    for (QAction* other : editor.findChildren<QAction*>())
        if (other != split && other->shortcuts().contains(split->shortcut()))
            QFAIL(qPrintable(other->objectName() + QStringLiteral(" has the split view's shortcut too")));
    split->trigger();
    QVERIFY(editor.settings().read(keys::splitview));
    QVERIFY(!h.find<QWidget>("LeftIMGPanel")->isVisible());
    QTRY_VERIFY(box->viewport()->width() > editor.width() * 3 / 4);

    const auto checkSides = [&](const char* when) {
        const int divider = view->dividerX();
        // The divider stands at its share of the pane, wherever the picture is scrolled.
        QCOMPARE(divider + view->x(), int(std::lround(box->viewport()->width() *
                                                      editor.settings().read(keys::splitpos) / 1000.0)));
        const QImage shown = view->grab().toImage();
        const Picture& input = *editor.model().inputView();
        const Picture& output = *editor.model().output();
        const int y = 100;
        for (const int x : {divider - 20, divider - 3}) {
            if (x < 0)
                continue;
            QVERIFY2(shown.pixelColor(x, y) == pixelOf(input, x, y), when);
            QVERIFY2(shown.pixelColor(x, y) != pixelOf(output, x, y) ||
                         pixelOf(input, x, y) == pixelOf(output, x, y),
                     when);
        }
        for (const int x : {divider + 3, divider + 20})
            QVERIFY2(shown.pixelColor(x, y) == pixelOf(output, x, y), when);
    };
    checkSides("at the start");

    // Shift + arrows move the divider, the mouse drags it; panning keeps it in its place.
    const int start = editor.settings().read(keys::splitpos);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(editor.settings().read(keys::splitpos), start + 20);
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(editor.settings().read(keys::splitpos), start - 20);
    checkSides("after the keys");
    const QPoint grip(view->dividerX(), 200);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(-150, 0)),
                     view->mapToGlobal(QPointF(grip + QPoint(-150, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, grip + QPoint(-150, 0));
    QCOMPARE(view->dividerX(), grip.x() - 150);
    QCOMPARE(box->horizontalScrollBar()->value(), 0); // the drag moved the divider, not the picture
    checkSides("after the drag");

    // Fitted, both pictures keep one size and one place.
    h.find<QAction>("Zoomtofit1")->trigger();
    QCOMPARE(h.find<PictureView>("Image1")->size(), view->size());

    // Off again: the two panes are back, scrolled alike.
    h.find<QAction>("Actualsize1")->trigger();
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
    split->trigger();
    QVERIFY(h.find<QWidget>("LeftIMGPanel")->isVisible());
    QCOMPARE(h.find<QScrollArea>("ScrollBox1")->horizontalScrollBar()->value(),
             box->horizontalScrollBar()->value());
    QVERIFY(!view->splitLeft());
    QVERIFY(!editor.settings().read(keys::splitview));
}

void LiveViewTest::splitViewChosenBeforeIsThereAtTheNextStart() {
    EditorHarness h;
    SettingsStore().write(keys::splitview, true);
    TForm1& editor = openShown(h, 3000, 2000);
    QVERIFY(h.find<QAction>("Splitview1")->isChecked());
    QVERIFY(!h.find<QWidget>("LeftIMGPanel")->isVisible());
    auto* input = h.find<PictureView>("Image1");
    auto* output = h.find<PictureView>("Image2");
    QVERIFY(output->splitLeft() == input);
    // One zoom for both pictures, fitted to the one pane.
    QCOMPARE(input->size(), output->size());
    auto* box = h.find<QScrollArea>("ScrollBox2");
    QVERIFY(output->width() <= box->viewport()->width() && output->height() <= box->viewport()->height());
    QVERIFY(output->width() == box->viewport()->width() || output->height() == box->viewport()->height());
    Q_UNUSED(editor);
}

void LiveViewTest::largePictureOpensFittedAndTheZoomModeStays() {
    {
        EditorHarness h;
        TForm1& editor = openShown(h, 3000, 2000);
        QVERIFY(h.find<QLabel>("ZoomLabel")->text().startsWith(QStringLiteral("Fit ")));
        auto* box = h.find<QScrollArea>("ScrollBox2");
        auto* view = h.find<PictureView>("Image2");
        QVERIFY(view->width() <= box->viewport()->width() && view->height() <= box->viewport()->height());
        // Centred in both panes.
        for (const char* name : {"Image1", "Image2"}) {
            auto* each = h.find<PictureView>(name);
            const QSize room = each->parentWidget()->size();
            QVERIFY(std::abs(each->x() - (room.width() - each->width()) / 2) <= 1);
            QVERIFY(std::abs(each->y() - (room.height() - each->height()) / 2) <= 1);
        }
        // The mode chosen last is the next start's.
        h.find<QAction>("Zoomin1")->trigger();
        const QString chosen = h.find<QLabel>("ZoomLabel")->text();
        QVERIFY(!chosen.startsWith(QStringLiteral("Fit ")));
        h.editor.reset();
        TForm1& next = h.create();
        Q_UNUSED(next);
        h.prompts.openAnswers.push_back({h.folder() + QStringLiteral("photo.bmp")});
        h.editor->sSpeedButton1Click();
        test::settle();
        QCOMPARE(h.find<QLabel>("ZoomLabel")->text(), chosen);
    }
    {
        // A picture smaller than the pane opens at its own size, centred.
        EditorHarness h;
        openShown(h, 200, 100);
        QCOMPARE(h.find<QLabel>("ZoomLabel")->text(), QStringLiteral("Fit 100%"));
        auto* view = h.find<PictureView>("Image2");
        QCOMPARE(view->size(), QSize(200, 100));
        QVERIFY(view->x() > 0 && view->y() > 0);
    }
}

void LiveViewTest::windowPlaceAndMaximisedStateStay() {
    EditorHarness h;
    QRect left;
    {
        TForm1& editor = h.create();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.resize(editor.minimumSize());
        QTRY_COMPARE(editor.size(), editor.minimumSize());
        // Away from where a new window is put (the middle of the screen).
        editor.move(editor.x(), editor.y() / 3);
        QTRY_VERIFY(editor.geometry().center() != editor.screen()->availableGeometry().center());
        left = editor.geometry();
        editor.close();
    }
    h.editor.reset();
    {
        TForm1& editor = h.create();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.geometry(), left);
        QVERIFY(!editor.isMaximized());
        editor.showMaximized();
        QTRY_VERIFY(editor.isMaximized());
        editor.close();
    }
    h.editor.reset();
    TForm1& editor = h.create();
    QVERIFY(editor.windowState() & Qt::WindowMaximized);
}

QTEST_MAIN(LiveViewTest)
#include "live_view_test.moc"

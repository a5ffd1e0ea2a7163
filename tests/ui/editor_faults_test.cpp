// Editor faults that were found by trying the program: a load whose probe fails, a paste
// before any load, the output picture's right click, and the busy panel's look.
#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "imaging/picture_qimage.h"
#include "picture_makers.h"
#include "ui/common/dark_style.h"
#include "ui/main/picture_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace vistrel;
using vistrel::test::EditorHarness;

class EditorFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void aLoadWhoseProbeFailsIsNotCountedAsLoaded();
    void pasteBeforeAnyLoadUsesTheStoredQuality_data();
    void pasteBeforeAnyLoadUsesTheStoredQuality();
    void rightClickOnTheOutputTogglesThePreview();
    void theBusyPanelIsNotAlarmRed();
};

void EditorFaultsTest::aLoadWhoseProbeFailsIsNotCountedAsLoaded() {
    EditorHarness h;
    TForm1& editor = h.create();
    // Wider than the JPEG encoder accepts, but a picture every decoder reads.
    const QString path = h.folder() + "too-wide.png";
    writePngFile(path, test::makePhotoLikePicture(65520, 2));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();

    QCOMPARE(h.prompts.count("error"), 1);
    QVERIFY(editor.settings().read(keys::last).isEmpty());
    QVERIFY(!h.find<QToolButton>("sSpeedButton3")->isEnabled());
    QVERIFY(!h.find<QWidget>("sPanel1")->isEnabled());
    QVERIFY(test::output(editor).empty());

    // Save, Export and Copy have nothing to offer: no dialog, no file, clipboard untouched.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    h.prompts.saveAnswers.push_back(h.folder() + "out.jpg");
    editor.sSpeedButton3Click();
    editor.BMP1Click();
    editor.Copy1Click();
    test::settle();
    QCOMPARE(h.prompts.count("save"), 0);
    QVERIFY(QDir(h.folder()).entryList({"out*"}).isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void EditorFaultsTest::pasteBeforeAnyLoadUsesTheStoredQuality_data() {
    QTest::addColumn<int>("stored"); // -1: nothing stored
    QTest::addColumn<int>("expected");
    QTest::newRow("default") << -1 << keys::kDefaultQuality;
    QTest::newRow("stored") << 35 << 35;
}

void EditorFaultsTest::pasteBeforeAnyLoadUsesTheStoredQuality() {
    QFETCH(int, stored);
    QFETCH(int, expected);
    EditorHarness h;
    if (stored >= 0) {
        SettingsStore settings;
        settings.write(keys::q, stored);
    }
    TForm1& editor = h.create();
    QApplication::clipboard()->setImage(asQImage(test::makeGradientPicture(64, 48)).copy());
    editor.Paste1Click();
    test::settle();
    QCOMPARE(editor.model().figures()->quality, expected);
    QCOMPARE(editor.settings().read(keys::q), expected);
}

void EditorFaultsTest::rightClickOnTheOutputTogglesThePreview() {
    EditorHarness h;
    TForm1& editor = h.create();
    const QString path = h.folder() + "p.png";
    writePngFile(path, test::makeGradientPicture(80, 60));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* tabs = h.find<QTabWidget>("sPagecontrol2");
    QTest::mouseClick(h.find<PictureView>("Image2"), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(tabs->currentIndex(), 1);
    test::settle();
    QTest::mouseClick(h.find<FitPictureView>("JvSpecialImage1"), Qt::RightButton);
    QCOMPARE(tabs->currentIndex(), 0);
    // A left click is for panning, not for switching.
    QTest::mouseClick(h.find<PictureView>("Image2"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(tabs->currentIndex(), 0);
}

void EditorFaultsTest::theBusyPanelIsNotAlarmRed() {
    applyDarkStyle(*qApp);
    EditorHarness h;
    TForm1& editor = h.create();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* busy = h.find<QLabel>("PROGRESSPANEL");
    busy->show();
    const QImage shot = busy->grab().toImage();
    const QColor background = shot.pixelColor(2, shot.height() / 2);
    // Red reads as an error; the panel only says that work is running.
    QVERIFY2(!(background.red() > background.green() + 40 && background.red() > background.blue() + 40),
             qPrintable(background.name()));
}

QTEST_MAIN(EditorFaultsTest)
#include "editor_faults_test.moc"

// The editor on a screen with a scale factor of 2: the window fits the screen's room, and a
// zoom of 100 % puts one picture pixel on one device pixel.
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "editor_harness.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

// Runs the real windows at a device pixel ratio of 2 and compares their geometry and painted
// pixels with the screen. Two tests show a window, wait until it is exposed and hold its frame
// against the available screen area; the third opens a small picture through the open prompt and
// reads the pane back pixel by pixel. All of them rely on main setting the scale factor before the
// application is built.
class ScaledScreenTest : public QObject {
    Q_OBJECT
private slots:
    void windowFitsTheScreen() {
        // Without this check the tests could pass on an unscaled screen and prove nothing about
        // scaling.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        EditorHarness h;
        TForm1& editor = h.create();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QRect room = editor.screen()->availableGeometry();
        QVERIFY2(room.contains(editor.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(editor.frameGeometry().width())
                                .arg(editor.frameGeometry().height())
                                .arg(room.width())
                                .arg(room.height())));
        // The minimum size must fit too, or the window could not be made small enough for this
        // screen.
        QVERIFY(editor.minimumWidth() <= room.width() && editor.minimumHeight() <= room.height());
    }

    void batchWindowFitsTheScreenAndScrolls() {
        EditorHarness h;
        h.create();
        h.batch->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.batch));
        const QRect room = h.batch->screen()->availableGeometry();
        QVERIFY(room.contains(h.batch->frameGeometry()));
        // What does not fit is reached by scrolling.
        auto* scroll = h.batch->findChild<QScrollArea*>(QStringLiteral("BatchScroll"));
        QVERIFY(scroll);
        const QSize needed = scroll->widget()->minimumSizeHint();
        const QSize shown = scroll->viewport()->size();
        // Each direction is judged by itself: either the content's minimum fits the viewport or
        // that direction's scroll bar is visible.
        QVERIFY(needed.height() <= shown.height() || scroll->verticalScrollBar()->isVisible());
        QVERIFY(needed.width() <= shown.width() || scroll->horizontalScrollBar()->isVisible());
    }

    void actualSizeIsOnePicturePixelPerDevicePixel() {
        EditorHarness h;
        TForm1& editor = h.create();
        // A picture whose every pixel differs from its neighbours.
        Picture picture(12, 8);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The largest values are 11 * 20 = 220 and 7 * 30 = 210, so nothing wraps in a
                // byte.
                std::uint8_t* p = picture.at(x, y);
                p[0] = std::uint8_t(x * 20);
                p[1] = std::uint8_t(y * 30);
                p[2] = std::uint8_t((x + y) % 2 ? 255 : 0);
            }
        const QString path = h.folder() + "dots.png";
        writePngFile(path, picture);
        h.prompts.openAnswers.push_back({path});
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.sSpeedButton1Click();
        test::settle();
        h.find<QAction>("Actualsize1")->trigger();
        QCOMPARE(h.find<QLabel>("ZoomLabel")->text(), QStringLiteral("100%"));

        auto* view = h.find<PictureView>("Image1");
        const QImage shown = view->grab().toImage();
        // At a factor of 2, 12 x 8 device pixels are a view of 6 x 4 logical pixels.
        QCOMPARE(shown.size(), QSize(picture.width(), picture.height())); // device pixels
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t* p = picture.at(x, y);
                // Pixels are stored blue first: (1, 0) holds 20, 0, 255 and must show as qRgb(255,
                // 0, 20). The mask drops alpha.
                QCOMPARE(shown.pixel(x, y) & 0xffffff, qRgb(p[2], p[1], p[0]) & 0xffffff);
            }
    }
};

// QTEST_MAIN would build the application itself and leave no place to set the variable first.
int main(int argc, char** argv) {
    // Before the application exists, so every window and the screen take the factor.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    ScaledScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "scaled_screen_test.moc"

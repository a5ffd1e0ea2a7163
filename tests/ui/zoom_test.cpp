// The panes' shared zoom: steps and limits, zooming about the cursor in both panes, fit,
// a new output keeping the view, and how a zoomed picture is drawn.
#include "core/bmp_writer.h"
#include "core/safe_file.h"
#include "editor_harness.h"
#include "imaging/picture_qimage.h"
#include "support/picture_makers.h"
#include "ui/main/pane_zoom.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// Opens a width x height gradient picture in a shown editor.
TForm1& openShown(EditorHarness& h, int width, int height) {
    // Set before the editor exists: the tests that use this helper count their zoom steps from
    // 100% and expect the label to read so at the start.
    h.startAtActualSize();
    TForm1& editor = h.create();
    const QString path = h.folder() + QStringLiteral("picture.bmp");
    writeFileAtomically(path, encodeBmp(test::makeGradientPicture(width, height)));
    // The answer is queued before the button handler runs, because the handler asks for the file
    // to open and takes this path as the reply.
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    // A fixed window size keeps the panes much smaller than the zoomed pictures, so the scroll
    // positions used by the tests are within range. The fit test later grows the window from this
    // size.
    editor.resize(1200, 800);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        qFatal("editor window not exposed");
    return editor;
}

// Scroll values count zoomed widget pixels, not picture pixels.
QPoint scroll(const QScrollArea* box) { return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()}; }

// A scroll bar clamps the value to its range, so a caller that expects the exact position back
// must choose one the zoomed picture can reach. At 400% a 3000 x 2000 picture measures 12000 x
// 8000, which leaves room for (5000, 3000).
void setScroll(QScrollArea* box, QPoint value) {
    box->horizontalScrollBar()->setValue(value.x());
    box->verticalScrollBar()->setValue(value.y());
}

// The picture point shown at a viewport point of the box.
QPointF pictureAt(const QScrollArea* box, const PictureView* view, QPointF viewportPoint) {
    // Scroll offset plus viewport point gives the point in the zoomed view, and dividing by the
    // zoom leads back to the picture. With scroll (5000, 3000), viewport point (200, 150) and zoom
    // 4 the result is (1300, 787.5). This holds while the view is larger than the viewport and
    // starts at its corner when unscrolled.
    return (QPointF(scroll(box)) + viewportPoint) / view->zoom();
}

// A Ctrl (or plain) wheel turn at a viewport point. A real turn over the picture reaches the
// viewport too: the view ignores wheel events and they go on to its parent.
void wheel(QScrollArea* box, QPointF viewportPoint, int angle, Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = box->viewport();
    // The pixel delta stays empty and only the vertical angle is set, as a plain mouse wheel
    // reports it.
    QWheelEvent event(viewportPoint, viewport->mapToGlobal(viewportPoint), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// A picture in which neighbouring pixels differ in every channel.
Picture noise(int width, int height, unsigned seed) {
    // The generator's sequence is fixed by the C++ standard, so one seed gives the same picture on
    // every run and a failing pixel can be reproduced.
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.at(x, y)[c] = std::uint8_t(random());
    return picture;
}

// Channels are stored blue, green, red, so index 2 is the red one. The result is opaque, as are
// the pixels read from a Format_RGB32 image, and the two can be compared directly.
QRgb colourAt(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.at(x, y);
    return qRgb(p[2], p[1], p[0]);
}

int largestChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every test builds its own harness or view,
// so no state passes from one to the next.
class ZoomTest : public QObject {
    Q_OBJECT
private slots:
    void stepsStopAtTheLimitsAndActualSizeReturnsTo100();
    void panesShowTheSameSpotAndTheWheelZoomsAboutTheCursor();
    void fitShowsTheWholePictureAndFollowsThePaneSize();
    void newOutputKeepsZoomAndPosition();
    void enlargedPixelsAreSharpSquares();
    void reducedPicturesAverageTheirPixels();
    void reducedPicturesAreSmoothed();
    // Qt Test pairs this slot with the next one by the _data suffix and runs that test once for
    // each row added here.
    void drawingARegionMatchesDrawingTheWhole_data();
    void drawingARegionMatchesDrawingTheWhole();
};

void ZoomTest::stepsStopAtTheLimitsAndActualSizeReturnsTo100() {
    EditorHarness h;
    // Odd sides make the rounding of the zoomed size matter: at 150% the exact size is 451.5 x
    // 304.5, and lround takes halves away from zero, giving 452 x 305.
    TForm1& editor = openShown(h, 301, 203);
    auto* label = h.find<QLabel>("ZoomLabel");
    auto* left = h.find<PictureView>("Image1");
    auto* right = h.find<PictureView>("Image2");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("100%"));
    QCOMPARE(left->size(), QSize(301, 203));

    // The percentage is the one expected after the press. The second 800 and the second 25 are
    // presses at a limit, which must leave the zoom unchanged.
    struct Press {
        const char* action;
        int percent;
    };
    // From 100% up past the top, back to 100%, down past the bottom.
    const Press presses[] = {{"Zoomin1", 150},     {"Zoomin1", 200},  {"Zoomin1", 300},  {"Zoomin1", 400},
                             {"Zoomin1", 600},     {"Zoomin1", 800},  {"Zoomin1", 800},  {"Actualsize1", 100},
                             {"Zoomout1", 67},     {"Zoomout1", 50},  {"Zoomout1", 33},  {"Zoomout1", 25},
                             {"Zoomout1", 25},     {"Zoomin1", 33},   {"Actualsize1", 100}};
    for (const Press& press : presses) {
        h.find<QAction>(press.action)->trigger();
        const double factor = press.percent / 100.0;
        // The view's size is rounded from the exact product for each side separately, so at 67%
        // the picture becomes 202 x 136.
        const QSize expected(int(std::lround(301 * factor)), int(std::lround(203 * factor)));
        QCOMPARE(label->text(), QStringLiteral("%1%").arg(press.percent));
        QCOMPARE(left->zoom(), factor);
        QCOMPARE(right->zoom(), factor);
        QCOMPARE(left->size(), expected);
        QCOMPARE(right->size(), expected);
    }

    // The keys reach the menu items.
    for (const auto& [key, percent] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Plus), 150},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_Equal), 200},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_Minus), 150},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_0), 100}}) {
        // The presses build on each other, starting from the 100% left by the loop above: 150,
        // 200, 150, 100. Ctrl with plus and Ctrl with equals must both zoom in.
        QTest::keySequence(&editor, key);
        QCOMPARE(label->text(), QStringLiteral("%1%").arg(percent));
    }
    // The fitted percentage depends on the size of the panes, so only the start of the label is
    // checked.
    QTest::keySequence(&editor, QKeySequence(Qt::CTRL | Qt::Key_9));
    QVERIFY(label->text().startsWith(QStringLiteral("Fit ")));
}

void ZoomTest::panesShowTheSameSpotAndTheWheelZoomsAboutTheCursor() {
    EditorHarness h;
    openShown(h, 3000, 2000);
    auto* leftBox = h.find<QScrollArea>("ScrollBox1");
    auto* rightBox = h.find<QScrollArea>("ScrollBox2");
    auto* leftView = h.find<PictureView>("Image1");
    auto* rightView = h.find<PictureView>("Image2");
    for (int i = 0; i < 4; ++i) // 150, 200, 300, 400
        h.find<QAction>("Zoomin1")->trigger();
    QCOMPARE(rightView->zoom(), 4.0);

    // Only the left pane is scrolled; the right one has to follow by itself.
    setScroll(leftBox, {5000, 3000});
    QCOMPARE(scroll(rightBox), QPoint(5000, 3000));

    struct Turn {
        bool inRightPane;
        QPointF at;
        int angle;
        double factor; // afterwards
    };
    // A notch is 120; finer wheels send fractions of one that add up.
    const Turn turns[] = {{true, {200, 150}, 120, 6},  {false, {50, 300}, -120, 4}, {true, {310, 20}, -240, 2},
                          {false, {120, 80}, 60, 2},   {false, {120, 80}, 60, 3},   {true, {0, 0}, 120, 4}};
    // Each turn starts from the zoom the previous one left, beginning at 4. The turn of -240 is
    // two notches and goes from 4 through 3 to 2. The first turn of 60 changes nothing yet, and
    // the second completes a notch and reaches 3.
    for (const Turn& turn : turns) {
        QScrollArea* box = turn.inRightPane ? rightBox : leftBox;
        PictureView* view = turn.inRightPane ? rightView : leftView;
        // Measured in the pane under the cursor only. The panes share zoom and scroll position, so
        // the same point is the right expectation for both afterwards.
        const QPointF before = pictureAt(box, view, turn.at);
        wheel(box, turn.at, turn.angle, Qt::ControlModifier);
        QCOMPARE(leftView->zoom(), turn.factor);
        QCOMPARE(rightView->zoom(), turn.factor);
        QCOMPARE(scroll(leftBox), scroll(rightBox));
        // The point under the cursor stays there, in both panes (up to the rounding of the
        // scroll values).
        for (auto [otherBox, otherView] : {std::pair{leftBox, leftView}, std::pair{rightBox, rightView}}) {
            // Scroll values are whole numbers, so the point can be off by half a widget pixel,
            // which is 0.5 / zoom in picture pixels: about 0.083 at 600% and 0.25 at 200%.
            const QPointF after = pictureAt(otherBox, otherView, turn.at);
            QVERIFY2(std::abs(after.x() - before.x()) <= 0.5 / turn.factor &&
                         std::abs(after.y() - before.y()) <= 0.5 / turn.factor,
                     qPrintable(QStringLiteral("(%1, %2) became (%3, %4)")
                                    .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        }
    }

    // Without Ctrl the wheel scrolls and does not zoom.
    const QPoint scrolled = scroll(rightBox);
    // A negative angle turns the wheel towards the user, which scrolls down, so the vertical value
    // must grow.
    wheel(rightBox, {100, 100}, -120, Qt::NoModifier);
    QCOMPARE(rightView->zoom(), 4.0);
    QVERIFY(scroll(rightBox).y() > scrolled.y());
    QCOMPARE(scroll(leftBox), scroll(rightBox));

    // Dragging with the left button still pans both panes by the distance dragged.
    const QPoint start = scroll(rightBox);
    QTest::mousePress(rightView, Qt::LeftButton, Qt::NoModifier, QPoint(4000, 3000));
    // The move event is built by hand so that it carries the held left button. As for a real move,
    // the button that caused the event is none, and the pressed ones are given separately.
    QMouseEvent move(QEvent::MouseMove, QPointF(3900, 2950), rightView->mapToGlobal(QPointF(3900, 2950)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rightView, &move);
    // The pointer went 100 left and 50 up. The picture follows it, so the scroll values rise by
    // the same amounts.
    QCOMPARE(scroll(rightBox), start + QPoint(100, 50));
    QCOMPARE(scroll(leftBox), start + QPoint(100, 50));
}

void ZoomTest::fitShowsTheWholePictureAndFollowsThePaneSize() {
    EditorHarness h;
    TForm1& editor = openShown(h, 3000, 2000);
    auto* label = h.find<QLabel>("ZoomLabel");
    auto* view = h.find<PictureView>("Image2");
    const auto boxes = {h.find<QScrollArea>("ScrollBox1"), h.find<QScrollArea>("ScrollBox2")};
    // Both conditions are needed: the view may already be small enough while a scroll bar still
    // has its old range. A maximum of 0 means there is nothing left to scroll.
    const auto fitsWhole = [&] {
        for (QScrollArea* box : boxes) {
            const QSize room = box->viewport()->size();
            if (box->widget()->width() > room.width() || box->widget()->height() > room.height())
                return false;
            if (box->horizontalScrollBar()->maximum() != 0 || box->verticalScrollBar()->maximum() != 0)
                return false;
        }
        return true;
    };
    // Fit starts from a scrolled position, so the old offset has to disappear as well.
    setScroll(h.find<QScrollArea>("ScrollBox1"), {700, 400});
    h.find<QAction>("Zoomtofit1")->trigger();
    // The scroll bars leave once the scroll boxes have laid themselves out again.
    QTRY_VERIFY(fitsWhole());
    const double small = view->zoom();
    QVERIFY(small < 1);
    // The label shows a whole percentage, while the view keeps the exact factor.
    QCOMPARE(label->text(), QStringLiteral("Fit %1%").arg(std::lround(small * 100)));
    // The picture fills the smaller pane on one side.
    int slack = INT_MAX;
    // The smallest gap over both panes and both directions. One shared factor serves both panes,
    // so only the tighter pane has to be filled, and only along one side.
    for (QScrollArea* box : boxes)
        slack = std::min({slack, box->viewport()->width() - view->width(), box->viewport()->height() - view->height()});
    QVERIFY2(slack <= 1, qPrintable(QString::number(slack)));

    editor.resize(1600, 1000);
    // Waiting for the larger factor comes first, because the old, smaller picture would pass
    // fitsWhole() in the enlarged window at once.
    QTRY_VERIFY(view->zoom() > small);
    QTRY_VERIFY(fitsWhole());

    // Zooming in from fit goes to the next step above the fitted factor.
    const double fitted = view->zoom();
    // The search relies on the steps being in ascending order. Dereferencing the result needs a
    // step above the fitted factor, which a picture 3000 wide in a window 1600 wide leaves
    // available.
    const int next = *std::find_if(PaneZoom::kSteps.begin(), PaneZoom::kSteps.end(),
                                   [&](int percent) { return percent / 100.0 > fitted; });
    h.find<QAction>("Zoomin1")->trigger();
    // The label without "Fit" shows that a zoom step also ends fit mode.
    QCOMPARE(label->text(), QStringLiteral("%1%").arg(next));
    QCOMPARE(view->zoom(), next / 100.0);
}

void ZoomTest::newOutputKeepsZoomAndPosition() {
    EditorHarness h;
    TForm1& editor = openShown(h, 1600, 1200);
    auto* box = h.find<QScrollArea>("ScrollBox2");
    auto* view = h.find<PictureView>("Image2");
    for (int i = 0; i < 3; ++i) // 150, 200, 300
        h.find<QAction>("Zoomin1")->trigger();
    // At 300% the picture measures 4800 x 3600, so this position is within the scroll range and
    // must come back exactly.
    setScroll(box, {1500, 1100});
    const SharedPicture before = view->picture();

    auto* slider = h.find<QSlider>("QualityTrackbar");
    // The value is set before the release is sent, so whatever reacts to the release finds the new
    // quality in the slider.
    slider->setValue(20);
    QTest::mouseRelease(slider, Qt::LeftButton);
    // The new output arrives later through the event loop, so the test polls until the view holds
    // another picture. Checking zoom and position earlier would only look at the old one.
    QTRY_VERIFY(view->picture() != before);
    test::settle();
    QCOMPARE(view->zoom(), 3.0);
    QCOMPARE(view->size(), QSize(4800, 3600));
    QCOMPARE(scroll(box), QPoint(1500, 1100));
    QCOMPARE(scroll(h.find<QScrollArea>("ScrollBox1")), QPoint(1500, 1100));

    // In fit mode a new picture of another size is fitted again.
    h.find<QAction>("Zoomtofit1")->trigger();
    const double fitted = view->zoom();
    QVERIFY(fitted < 1);
    auto* input = h.find<PictureView>("Image1");
    const SharedPicture small = share(test::makeGradientPicture(200, 150));
    // Kept so that both views can return to the first size after the small picture.
    const SharedPicture large = input->picture();
    for (PictureView* each : {input, view})
        each->setPicture(small);
    QCOMPARE(view->zoom(), 1.0); // a small picture fits at 100%, never enlarged
    QCOMPARE(input->zoom(), 1.0);
    for (PictureView* each : {input, view})
        each->setPicture(large);
    // The same size gives the same factor again, which shows that fit mode survived the time at
    // 100%.
    QCOMPARE(view->zoom(), fitted);
    QCOMPARE(h.find<QLabel>("ZoomLabel")->text(), QStringLiteral("Fit %1%").arg(std::lround(fitted * 100)));
    Q_UNUSED(editor);
}

void ZoomTest::enlargedPixelsAreSharpSquares() {
    const Picture picture = noise(40, 30, 1);
    PictureView view;
    view.setPicture(share(picture));
    view.setZoom(4);
    QCOMPARE(view.size(), QSize(160, 120));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel loops below need one image pixel per widget pixel, and this check stops the test
    // if the grabbed image has another scale.
    QCOMPARE(shown.size(), QSize(160, 120));
    // Integer division maps each block of 4 x 4 widget pixels to one picture pixel: widget pixel
    // (9, 5) must show picture pixel (2, 1) exactly, with no blending at the edges.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != colourAt(picture, x / 4, y / 4))
                QFAIL(qPrintable(QStringLiteral("widget pixel (%1, %2)").arg(x).arg(y)));

    // 100% draws the picture itself.
    view.setZoom(1);
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
             asQImage(picture).convertToFormat(QImage::Format_RGB32));
}

void ZoomTest::reducedPicturesAverageTheirPixels() {
    // Odd sides: the last row and column average with themselves.
    const Picture picture = noise(41, 29, 2);
    PictureView view;
    view.setPicture(share(picture));
    for (const int halvings : {1, 2}) {
        // ldexp gives exactly 0.5 and 0.25, so the view can draw from whole halvings without any
        // further scaling.
        view.setZoom(std::ldexp(1.0, -halvings));
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The expected picture: halve the picture's channels `halvings` times.
        std::vector<std::vector<std::array<int, 3>>> level(std::size_t(picture.height()),
                                                          std::vector<std::array<int, 3>>(std::size_t(picture.width())));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                for (int c = 0; c < 3; ++c)
                    level[std::size_t(y)][std::size_t(x)][std::size_t(c)] = picture.at(x, y)[c];
        // Each pass averages the rounded result of the one before. At 25% this can differ slightly
        // from a single average over 16 pixels, so the passes must not be merged.
        for (int i = 0; i < halvings; ++i) {
            const int h = int(level.size()), w = int(level[0].size());
            // Sides are rounded up: 41 x 29 becomes 21 x 15 and then 11 x 8.
            std::vector<std::vector<std::array<int, 3>>> half(std::size_t((h + 1) / 2),
                                                             std::vector<std::array<int, 3>>(std::size_t((w + 1) / 2)));
            for (int y = 0; y < (h + 1) / 2; ++y)
                for (int x = 0; x < (w + 1) / 2; ++x)
                    for (std::size_t c = 0; c < 3; ++c) {
                        // Clamping repeats the last row or column where a pair is incomplete. With
                        // a width of 41, x = 20 asks for columns 40 and 41 and reads column 40
                        // twice.
                        const auto at = [&](int px, int py) {
                            return level[std::size_t(std::min(py, h - 1))][std::size_t(std::min(px, w - 1))][c];
                        };
                        // Adding 2 before dividing by 4 rounds to the nearest value, with halves
                        // going up: a sum of 6 gives 2, and a sum of 5 gives 1.
                        half[std::size_t(y)][std::size_t(x)][c] =
                            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                    }
            level = std::move(half);
        }
        // The view rounds its size to the nearest pixel, while the levels round up. At 50% both
        // are 21 x 15, but at 25% the view is 10 x 7 and the level 11 x 8, so the level's last row
        // and column are not shown.
        QCOMPARE(shown.size(), QSize(int(std::lround(41 * view.zoom())), int(std::lround(29 * view.zoom()))));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const auto& p = level[std::size_t(y)][std::size_t(x)];
                // The levels keep the stored channel order, so red is again taken from index 2.
                if (shown.pixel(x, y) != qRgb(p[2], p[1], p[0]))
                    QFAIL(qPrintable(QStringLiteral("%1 halvings, widget pixel (%2, %3)").arg(halvings).arg(x).arg(y)));
            }
    }
}

void ZoomTest::reducedPicturesAreSmoothed() {
    // Black and white columns drawn from the picture itself (between 50% and 100%): smoothing
    // turns them grey; dropped pixels would leave only black and white.
    Picture stripes(60, 40);
    // All rows are alike and the three channels equal, so later one row and the green channel are
    // enough to judge the result.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            std::fill_n(stripes.at(x, y), 3, std::uint8_t(x % 2 ? 255 : 0));
    PictureView view;
    view.setPicture(share(stripes));
    for (const double factor : {0.67, 0.9}) {
        view.setZoom(factor);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Only values clearly away from both black and white count as grey. The last column is
        // left out of the count.
        int greys = 0;
        for (int x = 0; x < shown.width() - 1; ++x)
            greys += qGreen(shown.pixel(x, shown.height() / 2)) > 40 && qGreen(shown.pixel(x, shown.height() / 2)) < 215;
        // More than half of the checked pixels must be grey. At 0.67 the view is 40 wide, so 39
        // pixels are checked and at least 20 have to be grey.
        QVERIFY2(greys > (shown.width() - 1) / 2, qPrintable(QStringLiteral("%1: %2 grey of %3").arg(factor).arg(greys).arg(shown.width())));
    }
}

void ZoomTest::drawingARegionMatchesDrawingTheWhole_data() {
    // The column names and types must match the QFETCH calls in the test.
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("tolerance"); // smoothing may differ by rounding at a region's edge
    QTest::newRow("33%") << 0.33 << 2;
    QTest::newRow("67%") << 0.67 << 2;
    // Fit can go below 25%, where the zoom steps end, so this range needs a row of its own.
    QTest::newRow("fit 12%") << 0.12 << 2;
    // From 100% upwards no smoothing is involved, so a region has to match exactly.
    QTest::newRow("100%") << 1.0 << 0;
    QTest::newRow("150%") << 1.5 << 0;
    QTest::newRow("400%") << 4.0 << 0;
}

// Scrolling repaints only the exposed strips: they must join the rest without a seam or shift.
void ZoomTest::drawingARegionMatchesDrawingTheWhole() {
    QFETCH(double, factor);
    QFETCH(int, tolerance);
    PictureView view;
    view.setPicture(share(noise(500, 360, 3)));
    view.setZoom(factor);
    const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(whole.size(), QSize(int(std::lround(500 * factor)), int(std::lround(360 * factor))));
    // One region lies near the top left corner, one crosses the middle, and one ends at the bottom
    // right corner. They also fit the smallest picture, 60 x 43 at 12%, where the last one starts
    // at (43, 37).
    const QRect regions[] = {QRect(7, 5, 13, 11), QRect(whole.width() / 3, whole.height() / 2, whole.width() / 2, 9),
                           QRect(whole.width() - 17, whole.height() - 6, 17, 6)};
    for (const QRect& region : regions) {
        const QImage drawn = view.grab(region).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), region.size());
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x) {
                // The grabbed region starts at its own (0, 0), so its position is added to find
                // the same pixel in the whole picture.
                const int difference = largestChannelDifference(drawn.pixel(x, y), whole.pixel(region.x() + x, region.y() + y));
                if (difference > tolerance)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) of the region at (%3, %4) differs by %5")
                                         .arg(x).arg(y).arg(region.x()).arg(region.y()).arg(difference)));
            }
    }
}

// Creates the QApplication the widgets need and runs the test slots. The moc include follows
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ZoomTest)
#include "zoom_test.moc"

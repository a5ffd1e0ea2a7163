// The editor window: creation, loading, the probe readouts, enabling rules, the start-up task,
// the quality slider, the panes' scrolling and the window's size rules.
#include "core/codec_texts.h"
#include "core/format_registry.h"
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/probe_texts.h"
#include "core/readout_texts.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/digit_display.h"
#include "ui/main/picture_view.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QWheelEvent>
#include <functional>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <sys/stat.h>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// Ramps the first channel from 0 to 255 across the width and the second down the height, while the
// third repeats in a fine pattern. At x = 10, y = 20 it is 70 + 260 = 330, masked to 74. Unequal
// neighbours make a lossless comparison strict and give the JPEG encoder real detail to work on.
Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.at(x, y);
            // The divisor is kept at 1 or more, so a picture one pixel wide or high gives 0 here
            // instead of dividing by zero. With width 640 the last column, x = 639, gives exactly
            // 255.
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = std::uint8_t((x * 7 + y * 13) & 255);
        }
    return picture;
}

// Joins folder and name as they stand, so the folder must end with a slash. The returned path is
// what the tests queue as a dialog answer and later compare with the window title.
QString writeFixture(const QString& folder, const QString& name, const Bytes& bytes) {
    const QString path = folder + name;
    writeFileAtomically(path, bytes);
    return path;
}

// Decodes as UTF-8, so a caption constant with characters beyond ASCII still compares equal to the
// text a widget shows.
QString text(const char* literal) { return QString::fromUtf8(literal); }

} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared here. Each test
// builds its own EditorHarness, and with it a new window, so none may rely on a picture, setting
// or prompt left by another. A new test needs both a slot here and a body below.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartUsesDefaultsAndDisablesPictureCommands();
    void openingAPictureFillsBothPanesAndReadouts();
    void unsupportedAndBrokenFilesKeepThePreviousPicture();
    void kindIsTakenFromContentNotName();
    void choosingSeveralFilesHandsThemToTheBatchWindow();
    void lastOpenedPictureOpensOrWarns();
    void everyQualityChangeProbesTheNewQuality();
    void startUpTaskAsksOnceAndHandlesTheCommandLine();
    void startUpTaskErrorEndsTheTask();
    void aSettingsFileThatIsAFifoIsToldAtStartAndTheCommandLineStillOpens();
    void panesScrollTogetherAndPanWithTheLeftButtonOnly();
    void leftPaneIsHalfTheWindowAndMinimumSizeHolds();
    void previewTabShowsTheWholeOutputScaledDown();
    void droppedFilesOpenOrGoToTheBatchWindow();
    void floatingPanelsMoveByDraggingTheirBackground();
    void busyCaptionKeepsClearOfItsNeighbours();
    void shutdownDeletesTheWorkingCopyButKeepsTheFolder();
    void closingDuringAnEffectLeavesNoWorkingCopy();
    void standardShortcutsAndMenuMnemonics();
};

void MainWindowTest::busyCaptionKeepsClearOfItsNeighbours() {
    EditorHarness h;
    TForm1& editor = h.create();
    // The window must really be shown: the loop below skips neighbours that are not visible, and
    // children of an unshown window never count as visible, so nothing would be compared.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* bar = h.find<QWidget>("sPanel5");
    auto* busy = h.find<QLabel>("PROGRESSPANEL");
    // Long texts in the neighbouring labels make the bar as crowded as it gets with a large
    // picture, which is when an overlap would appear.
    h.find<QLabel>("ResolutionPanel2")->setText(QStringLiteral("6000x4000"));
    h.find<QLabel>("ZoomLabel")->setText(QStringLiteral("Fit 100%"));
    busy->show();
    // The output pane's bar as wide as in a 1024 wide window, and narrower still.
    for (const int width : {1024 / 2 - 4, 420}) {
        // The widths tried are 508 (1024 / 2 - 4) and 420. Activating the layout places the
        // children at once, so the geometry read below belongs to this width and not to the
        // previous one.
        bar->setFixedWidth(width);
        bar->layout()->activate();
        // Only direct children are compared, because geometry() is relative to the parent and
        // rectangles from deeper levels would be in other coordinates.
        for (QWidget* neighbour : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (neighbour == busy || !neighbour->isVisible())
                continue;
            QVERIFY2(!busy->geometry().intersects(neighbour->geometry()),
                     qPrintable(QStringLiteral("%1 at %2").arg(neighbour->objectName()).arg(width)));
        }
        // An empty rectangle intersects nothing, so a caption squeezed to zero width would pass
        // the overlap check. This line rules that out.
        QVERIFY(busy->width() > 0);
        QCOMPARE(busy->text(), text(main_texts::kBusy)); // cut only where it is drawn
    }
}

void MainWindowTest::firstStartUsesDefaultsAndDisablesPictureCommands() {
    EditorHarness h;
    TForm1& editor = h.create();
    QCOMPARE(editor.windowTitle(), text(main_texts::kCaption));
    QCOMPARE(editor.tempDirectory(), h.folder() + "temp/");
    // The folder exists as soon as the window is created, before any picture needs a working copy
    // in it.
    QVERIFY(QFileInfo(h.folder() + "temp").isDir());
    QCOMPARE(h.find<QAction>("NA1")->text(), QStringLiteral("N/A"));
    // Asks isHidden and not isVisible, because the window is never shown in this test and
    // isVisible would be false for each of its children.
    QVERIFY(!h.find<QToolButton>("sSpeedButton8")->isHidden());
    QVERIFY(!h.find<QToolButton>("sSpeedButton7")->isHidden());
    QVERIFY(h.find<QCheckBox>("sCheckBox1")->isChecked());
    QVERIFY(!editor.isMaximized());
    QCOMPARE(h.find<QLabel>("sLabel2")->text(), QStringLiteral("v6.993"));
    for (const char* name : {"sSpeedButton3", "sSpeedButton9", "sSpeedButton4", "sSpeedButton8", "sSpeedButton7"})
        QVERIFY2(!h.find<QToolButton>(name)->isEnabled(), name);
    QVERIFY(!h.find<QWidget>("sPanel1")->isEnabled());
    QVERIFY(!h.find<QAction>("Resize1")->isEnabled());
    QVERIFY(h.find<QAction>("Multicompress1")->isEnabled());
    QVERIFY(!h.find<QAction>("EXIF1")->isEnabled());
    // Commands that need a picture do nothing, silently.
    editor.sSpeedButton3Click();
    test::settle();
    editor.BMP1Click();
    test::settle();
    editor.sSpeedButton9Click();
    test::settle();
    editor.sSpeedButton4Click();
    test::settle();
    editor.sSpeedButton8Click();
    test::settle();
    // One check after all the calls is enough, since the list would hold a prompt of any kind
    // raised by any of them.
    QVERIFY(h.prompts.shown.isEmpty());
    QVERIFY(!h.find<QWidget>("ResizePAnel")->isVisible());
}

void MainWindowTest::openingAPictureFillsBothPanesAndReadouts() {
    EditorHarness h;
    TForm1& editor = h.create();
    // The input is encoded at quality 95 and the output is expected at 74, so the two streams
    // differ and a readout fed from the wrong one can be told apart.
    const Bytes jpeg = encodeJpeg(gradient(640, 480), {95, false});
    const QString path = writeFixture(h.folder(), "a picture.jpg", jpeg);
    // The answer is queued before the click, as the click is what asks for it. Each answer is a
    // list of paths; a single entry opens in the editor.
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();

    QCOMPARE(h.prompts.count("error"), 0);
    QCOMPARE(h.prompts.lastOpen->filter, QString::fromStdString(openFilterText()));
    QCOMPARE(editor.windowTitle(), path);
    QCOMPARE(test::working(editor).width(), 640);
    QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(), QStringLiteral("640x480"));
    QCOMPARE(h.find<QLabel>("ResolutionPanel2")->text(), QStringLiteral("640x480"));
    QCOMPARE(h.find<QLineEdit>("sSpinEdit1")->text(), QStringLiteral("640"));
    QCOMPARE(h.find<QLineEdit>("sSpinEdit2")->text(), QStringLiteral("480"));
    // The displays show whole units of 1024 bytes, rounded down: a file of 50000 bytes reads 48.
    QCOMPARE(h.find<DigitDisplay>("JvgDigits1")->value(), int(jpeg.size() / 1024));
    QCOMPARE(h.find<QSlider>("QualityTrackbar")->value(), 74);
    QCOMPARE(h.find<QLabel>("sPanel2")->text(), QStringLiteral("Quality: 74%"));
    QCOMPARE(h.find<DigitDisplay>("JvgDigits2")->value(), int(test::output(editor).size() / 1024));
    // Only the fixed start of these texts is compared, because the figures after it depend on what
    // the encoder produced.
    QVERIFY(h.find<QLabel>("sPanel7")->text().startsWith(QStringLiteral("Input/Output visual diference: ")));
    QVERIFY(h.find<QLabel>("sPanel300")->text().startsWith(QStringLiteral("Compression ratio: ")));
    QVERIFY(h.find<QLabel>("PROGRESSPANEL")->isHidden());
    QCOMPARE(editor.settings().read(keys::last, QString()), path);
    // The fallback of -1 cannot be a quality, so a key that was never written fails here instead
    // of passing by way of a default.
    QCOMPARE(editor.settings().read(keys::q, -1), 74);
    QVERIFY(QFile::exists(editor.model().workingCopyPath()));
    // The working copy on disk must decode to exactly the pixels held in memory, so it has to be
    // stored without loss.
    QCOMPARE(loadPicture(editor.model().workingCopyPath()), test::working(editor));
    // The right pane shows the decoded JPEG output, losses included, and not the working picture.
    QCOMPARE(*h.find<PictureView>("Image2")->picture(), decodeJpeg(test::output(editor)));
    for (const char* name : {"sSpeedButton3", "sSpeedButton9", "sSpeedButton4", "sSpeedButton8", "sSpeedButton7"})
        QVERIFY2(h.find<QToolButton>(name)->isEnabled(), name);
    QVERIFY(h.find<QWidget>("sPanel1")->isEnabled());
    QVERIFY(h.find<QAction>("Resize1")->isEnabled());
    QVERIFY(h.find<QAction>("Effects1")->isEnabled());
}

void MainWindowTest::unsupportedAndBrokenFilesKeepThePreviousPicture() {
    EditorHarness h;
    TForm1& editor = h.create();
    const QString good = writeFixture(h.folder(), "good.bmp", encodeBmp(gradient(64, 48)));
    h.prompts.openAnswers.push_back({good});
    editor.sSpeedButton1Click();
    test::settle();
    // These are taken as copies, not references, so that they keep the state before the rejected
    // files and can be compared after each one.
    const Picture before = test::working(editor);
    const Bytes outputBefore = test::output(editor);
    const Bytes streamBefore = test::source(editor).bytes;

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;  // start of the error text
    };
    // The last two entries begin with the same three bytes yet end differently: the four-byte file
    // is turned away as not supported, while the eight-byte one gets as far as the decoder and
    // reports its error. The length of the file therefore matters as well as its first bytes.
    const Case cases[] = {
        {"anim.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, codec_texts::kGifErrorPrefix},
        {"little.tif", {'I', 'I', '*', 0, 8, 0, 0, 0}, codec_texts::kTiffErrorPrefix},
        {"big.tif", {'M', 'M', 0, '*', 0, 0, 0, 8}, codec_texts::kTiffErrorPrefix},
        {"text.jpg", {'h', 'e', 'l', 'l', 'o', '!'}, probe_texts::kNotSupported},
        {"four.jpg", {0xFF, 0xD8, 0xFF, 0xE0}, probe_texts::kNotSupported},
        {"broken.jpg", {0xFF, 0xD8, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05}, "JPEG error #"},
    };
    for (const Case& c : cases) {
        // One editor serves all the cases, so the prompts are cleared each time to let the count
        // of 1 below speak for this file alone. The state is deliberately not reset: it has to
        // survive the whole series of failures.
        h.prompts.shown.clear();
        const QString path = writeFixture(h.folder(), c.name, c.bytes);
        h.prompts.openAnswers.push_back({path});
        editor.sSpeedButton1Click();
        test::settle();
        QCOMPARE(h.prompts.count("error"), 1);
        QVERIFY2(h.prompts.messages("error").first().startsWith(QString::fromUtf8(c.message)),
                 qPrintable(h.prompts.messages("error").first()));
        QCOMPARE(editor.windowTitle(), path);  // the caption already names the rejected file
        QCOMPARE(test::working(editor), before);
        QCOMPARE(test::output(editor), outputBefore);
        QCOMPARE(test::source(editor).bytes, streamBefore);
        QCOMPARE(loadPicture(editor.model().workingCopyPath()), before);
        // The last-opened entry still names the good file although the caption names the rejected
        // one: the setting changes only with a successful load.
        QCOMPARE(editor.settings().read(keys::last, QString()), good);
        QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(), QStringLiteral("64x48"));
    }
}

void MainWindowTest::kindIsTakenFromContentNotName() {
    EditorHarness h;
    TForm1& editor = h.create();
    const Picture picture = gradient(20, 10);
    // If the extension chose the decoder, the JPEG one would be given PNG bytes and the open would
    // end in an error prompt.
    const QString pngNamedJpg = writeFixture(h.folder(), "really-png.jpg", encodePng(picture));
    h.prompts.openAnswers.push_back({pngNamedJpg});
    editor.sSpeedButton1Click();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 0);
    QCOMPARE(test::working(editor), picture);  // lossless: the PNG decoder ran
}

void MainWindowTest::choosingSeveralFilesHandsThemToTheBatchWindow() {
    EditorHarness h;
    TForm1& editor = h.create();
    QStringList files;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        files << writeFixture(h.folder(), name, encodeBmp(gradient(8, 8)));
    h.prompts.openAnswers.push_back(files);
    editor.sSpeedButton1Click();
    test::settle();
    // The batch list holds the paths in the order they were chosen; the comparison covers order as
    // well as content.
    QCOMPARE(h.batch->fileList(), files);
    QCOMPARE(h.batch->findChild<QLabel*>("sPanel23")->text(), QStringLiteral("3"));
    QVERIFY(h.batch->findChild<QWidget*>("GO_BUTTON")->isEnabled());
    QVERIFY(h.batch->isVisible());
    QVERIFY(!test::hasPicture(editor));
    QCOMPARE(editor.windowTitle(), text(main_texts::kCaption));

    // Dropping two files, then pressing the button: the dialog is shown again.
    editor.JvDragDrop1Drop(files.mid(0, 2));
    test::settle();
    QCOMPARE(h.batch->fileList().size(), 5);
    // Still 1 from the first click, so the drop went through without a dialog. The next click must
    // raise it to 2, which shows that the drop left nothing behind that suppresses the dialog.
    QCOMPARE(h.prompts.count("open"), 1);
    editor.sSpeedButton1Click();
    test::settle();
    QCOMPARE(h.prompts.count("open"), 2);
}

void MainWindowTest::lastOpenedPictureOpensOrWarns() {
    EditorHarness h;
    TForm1& editor = h.create();
    // Nothing has been stored yet, so the command has no file to open and must warn instead of
    // showing the open dialog.
    editor.NA1Click();
    test::settle();
    QCOMPARE(h.prompts.messages("warning"), QStringList{text(main_texts::kFileMissing)});
    QVERIFY(!test::hasPicture(editor));

    const QString path = writeFixture(h.folder(), "last.bmp", encodeBmp(gradient(30, 20)));
    // The path is written straight to the settings, without opening the file first, so the second
    // call can only have found it by reading the stored key.
    editor.settings().write(keys::last, path);
    editor.NA1Click();
    test::settle();
    QCOMPARE(h.prompts.count("open"), 0);
    QCOMPARE(test::working(editor).width(), 30);
    QCOMPARE(editor.windowTitle(), path);
}

void MainWindowTest::everyQualityChangeProbesTheNewQuality() {
    EditorHarness h;
    TForm1& editor = h.create();
    const QString path = writeFixture(h.folder(), "noise.bmp", encodeBmp(gradient(300, 200)));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    auto* slider = h.find<QSlider>("QualityTrackbar");
    auto* label = h.find<QLabel>("sPanel2");
    auto* size = h.find<DigitDisplay>("JvgDigits2");

    // Keys, the wheel and the program each move the slider; each change ends in the probe at
    // the new position, whose file is what Save writes and whose size the display shows.
    struct Change {
        const char* how;
        std::function<void()> act;
        int expected;
    };
    // Qt counts 120 units of wheel angle to a notch, so wheel(-1) sends -120, a turn that lowers
    // the value. The event goes straight to the slider and needs no real pointer over it.
    const auto wheel = [slider](int notches) {
        QWheelEvent event(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &event);
    };
    // The order matters, since each change starts where the one before ended: 74, left to 73, page
    // up to 74, home to 0, end to 100. The wheel entry comes after "end" so that there is room to
    // go down. Its -1 marks an unknown result and is not a quality.
    const Change changes[] = {
        {"left arrow", [&] { QTest::keyClick(slider, Qt::Key_Left); }, 73},
        {"page up", [&] { QTest::keyClick(slider, Qt::Key_PageUp); }, 74},
        {"home", [&] { QTest::keyClick(slider, Qt::Key_Home); }, 0},
        {"end", [&] { QTest::keyClick(slider, Qt::Key_End); }, 100},
        {"wheel down", [&] { wheel(-1); }, -1}, // somewhat lower: the style chooses how much
        {"program", [&] { slider->setValue(54); }, 54},
    };
    slider->setFocus();
    for (const Change& change : changes) {
        const int before = slider->value();
        change.act();
        const int quality = slider->value();
        if (change.expected >= 0)
            QCOMPARE(quality, change.expected);
        else
            QVERIFY(quality < before);
        // Checked before anything is awaited: the label follows the slider at once. The same check
        // after the save shows that the finished probe leaves the label alone.
        QCOMPARE(label->text(), qualityText(quality));
        // Named after the change, so every round writes a file of its own and readFile below
        // cannot pick up the result of an earlier round.
        const QString saved = h.folder() + QString::fromLatin1(change.how) + ".jpg";
        h.prompts.saveAnswers.push_back(saved);
        editor.sSpeedButton3Click(); // waits for the probe
        test::settle();
        // Quality 0 is encoded as quality 1.
        const Bytes expected = encodeJpeg(test::working(editor), {std::max(quality, 1), true});
        // The bytes are compared with a fresh encoding of the working picture at the same quality.
        // A probe left over from the previous position would give a different stream and fail,
        // both in memory and in the saved file.
        QVERIFY2(test::output(editor) == expected, change.how);
        QVERIFY2(readFile(saved) == expected, change.how);
        QCOMPARE(size->value(), int(expected.size() / 1024));
        QCOMPARE(label->text(), qualityText(quality));
        QCOMPARE(editor.settings().read(keys::q, -1), quality);
    }

    // A release where the moves already probed asks for nothing more.
    QSignalSpy probes(&editor.model(), &EditorModel::probed);
    QTest::mouseRelease(slider, Qt::LeftButton);
    test::settle();
    QCOMPARE(probes.count(), 0);
}

// A FIFO at the settings file would have made the program wait for a writer before its window
// came up.
void MainWindowTest::aSettingsFileThatIsAFifoIsToldAtStartAndTheCommandLineStillOpens() {
    EditorHarness h;
    const QString store = h.config.path() + QStringLiteral("/VSTL6/VSTL6.ini");
    QVERIFY(QDir().mkpath(h.config.path() + QStringLiteral("/VSTL6")));
    // The FIFO must be in place before the window is created, or the start would not meet it. Its
    // path goes through encodeName because mkfifo takes the name in the file system's own
    // encoding.
    QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    TForm1& editor = h.create();
    const QString path = writeFixture(h.folder(), "one.bmp", encodeBmp(gradient(12, 9)));
    editor.setCommandLine({path});
    editor.Timer1Timer();
    test::settle();
    // The whole list is compared, so the warning has to appear exactly once and be the only one,
    // with the path of the store in it.
    QCOMPARE(h.prompts.messages("warning"),
             QStringList{QString::fromLatin1(settings_texts::kNotARegularFile).arg(store)});
    QCOMPARE(test::working(editor).width(), 12);
    QVERIFY(!QFileInfo(store).isFile()); // still the FIFO
}

// Each block has its own harness, which is destroyed at the closing brace, so the three starts
// share no settings, prompts or batch list.
void MainWindowTest::startUpTaskAsksOnceAndHandlesTheCommandLine() {
    {
        // No arguments: the "send to" question once, then nothing else.
        EditorHarness h;
        TForm1& editor = h.create(true);
        h.prompts.questionAnswers.push_back(false);
        // The timer's handler is called directly instead of waiting for the timer. In the blocks
        // with files, the command line has to be set before this call, because this is where it is
        // acted on.
        editor.Timer1Timer();
        test::settle();
        QCOMPARE(h.prompts.messages("question"), QStringList{text(main_texts::kSendToQuestion)});
        // The answer given was "no" and the key still reads true: it records that the question was
        // asked, not what was answered.
        QVERIFY(editor.settings().read(keys::sendto, false));
        QVERIFY(!test::hasPicture(editor));
        QVERIFY(!h.batch->isVisible());
    }
    {
        EditorHarness h;
        TForm1& editor = h.create();
        const QString path = writeFixture(h.folder(), "one.bmp", encodeBmp(gradient(12, 9)));
        editor.setCommandLine({path});
        editor.Timer1Timer();
        test::settle();
        QCOMPARE(h.prompts.count("question"), 0);
        QCOMPARE(h.prompts.count("open"), 0);
        QCOMPARE(test::working(editor).width(), 12);
        // The dialog skip flag is cleared: the button shows the dialog again.
        editor.sSpeedButton1Click();
        test::settle();
        QCOMPARE(h.prompts.count("open"), 1);
    }
    {
        EditorHarness h;
        TForm1& editor = h.create();
        // These three files are never written to disk. The batch window must list them by path
        // alone, without opening them first.
        const QStringList three{h.folder() + "x.jpg", h.folder() + "y.png", h.folder() + "z.bmp"};
        editor.setCommandLine(three);
        editor.Timer1Timer();
        test::settle();
        QCOMPARE(h.batch->fileList(), three);
        QCOMPARE(h.batch->findChild<QLabel*>("sPanel23")->text(), QStringLiteral("3"));
        QVERIFY(h.batch->isVisible());
        QVERIFY(!test::hasPicture(editor));
        editor.sSpeedButton1Click();
        test::settle();
        QCOMPARE(h.prompts.count("open"), 1);
    }
}

void MainWindowTest::startUpTaskErrorEndsTheTask() {
    EditorHarness h;
    TForm1& editor = h.create();
    // The content starts like a PNG file and then breaks off, so the failure comes while the
    // picture is being loaded. The task must end with that one error, with no picture and no
    // second prompt.
    const QString broken = writeFixture(h.folder(), "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    editor.setCommandLine({broken});
    editor.Timer1Timer();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 1);
    QVERIFY(!test::hasPicture(editor));
}

void MainWindowTest::panesScrollTogetherAndPanWithTheLeftButtonOnly() {
    EditorHarness h;
    // Has to precede create(), as it decides how the window starts. At actual size a picture of
    // 3000x2000 is larger than the panes, which gives the scroll bars the range this test needs.
    h.startAtActualSize();
    TForm1& editor = h.create();
    const QString path = writeFixture(h.folder(), "large.bmp", encodeBmp(gradient(3000, 2000)));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* left = h.find<QScrollArea>("ScrollBox1");
    auto* right = h.find<QScrollArea>("ScrollBox2");

    // The left pane leads first, then the right one, because the link has to work in both
    // directions.
    left->horizontalScrollBar()->setValue(120);
    left->verticalScrollBar()->setValue(80);
    QCOMPARE(right->horizontalScrollBar()->value(), 120);
    QCOMPARE(right->verticalScrollBar()->value(), 80);
    right->verticalScrollBar()->setValue(30);
    QCOMPARE(left->verticalScrollBar()->value(), 30);

    auto* image2 = h.find<PictureView>("Image2");
    QTest::mousePress(image2, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // Built by hand so that it carries the left button as held down during the move. From (400,
    // 300) to (350, 260) the pointer goes 50 left and 40 up, so the content follows it and the
    // bars grow by as much: 120 + 50 = 170 and 30 + 40 = 70.
    QMouseEvent move(QEvent::MouseMove, QPointF(350, 260), image2->mapToGlobal(QPointF(350, 260)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image2, &move);
    QCOMPARE(right->horizontalScrollBar()->value(), 170);
    QCOMPARE(right->verticalScrollBar()->value(), 70);
    QCOMPARE(left->horizontalScrollBar()->value(), 170);
    QCOMPARE(left->verticalScrollBar()->value(), 70);

    // Right button, or left with Ctrl: no panning.
    for (auto [buttons, modifiers] : {std::pair{Qt::MouseButtons(Qt::RightButton), Qt::KeyboardModifiers()},
                                      std::pair{Qt::MouseButtons(Qt::LeftButton), Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QMouseEvent other(QEvent::MouseMove, QPointF(10, 10), image2->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                          buttons, modifiers);
        QApplication::sendEvent(image2, &other);
        QCOMPARE(right->horizontalScrollBar()->value(), 170);
    }
}

void MainWindowTest::leftPaneIsHalfTheWindowAndMinimumSizeHolds() {
    EditorHarness h;
    TForm1& editor = h.create();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.resize(1400, 700);
    // Half the window less 4 pixels: 1400 / 2 - 4 = 696. The resize may take effect only after
    // some events, hence the retrying comparison.
    QTRY_COMPARE(h.find<QWidget>("LeftIMGPanel")->width(), 696);
    // The designed minimum, where the screen has room for it.
    const QSize frame = editor.frameGeometry().size() - editor.size();
    QCOMPARE(editor.minimumSize(), QSize(1024, 584).boundedTo(editor.screen()->availableGeometry().size() - frame));
}

void MainWindowTest::previewTabShowsTheWholeOutputScaledDown() {
    EditorHarness h;
    h.startAtActualSize();
    TForm1& editor = h.create();
    const QString path = writeFixture(h.folder(), "wide.bmp", encodeBmp(gradient(2400, 1200)));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* tabs = h.find<QTabWidget>("sPagecontrol2");
    auto* preview = h.find<FitPictureView>("JvSpecialImage1");
    // The preview stays empty until its tab is first shown, even though a picture is already
    // loaded.
    QVERIFY(!preview->picture());

    // A marker value: the slider still stands at 74, so finding 74 in the settings afterwards
    // proves that switching to the tab ran a probe.
    editor.settings().write(keys::q, 3);
    tabs->setCurrentIndex(1);
    test::settle();
    QVERIFY(preview->picture());
    QCOMPARE(*preview->picture(), decodeJpeg(test::output(editor)));
    QCOMPARE(editor.settings().read(keys::q, -1), 74);  // stored again by the probe
    const QRect shown = preview->pictureRect();
    QVERIFY(shown.width() <= preview->width() && shown.height() <= preview->height());
    // The division drops the remainder, as the fitted height is expected to: a width of 601 goes
    // with a height of 300.
    QCOMPARE(shown.width() * 1200 / 2400, shown.height());  // proportions kept
    // At least one side must fill the view, otherwise a picture scaled down too far would satisfy
    // the checks above.
    QVERIFY(shown.width() == preview->width() || shown.height() == preview->height());

    // Back on the first tab, the output picture shows the latest result at full size.
    h.find<QSlider>("QualityTrackbar")->setValue(20);
    tabs->setCurrentIndex(0);
    test::settle();
    QCOMPARE(*h.find<PictureView>("Image2")->picture(), decodeJpeg(test::output(editor)));
    QCOMPARE(h.find<PictureView>("Image2")->size(), QSize(2400, 1200));

    // A small picture is shown at its own size, centred.
    const QString small = writeFixture(h.folder(), "small.bmp", encodeBmp(gradient(40, 20)));
    h.prompts.openAnswers.push_back({small});
    // The preview tab is already in front when the file is opened, so the preview must refresh on
    // loading and not only on a change of tab.
    tabs->setCurrentIndex(1);
    editor.sSpeedButton1Click();
    test::settle();
    QCOMPARE(preview->pictureRect().size(), QSize(40, 20));
    // Centres are whole pixels, and an odd amount of free space cannot be split evenly. Being one
    // pixel off in each direction adds up to 2, which is allowed.
    QVERIFY((preview->pictureRect().center() - preview->rect().center()).manhattanLength() <= 2);
}

void MainWindowTest::droppedFilesOpenOrGoToTheBatchWindow() {
    EditorHarness h;
    TForm1& editor = h.create();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // A drag from the file manager: enter, then drop, as the window system delivers it.
    const auto dropFiles = [&editor](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &drop);
        return enter.isAccepted();
    };
    const QString one = writeFixture(h.folder(), "drop.bmp", encodeBmp(gradient(16, 16)));
    QVERIFY(dropFiles({QUrl::fromLocalFile(one)}));
    QCOMPARE(h.prompts.count("open"), 0);
    QCOMPARE(test::working(editor).width(), 16);

    // The second path names a file that was never created; two or more paths go to the batch list
    // without being read. The window title must still name the single file opened before.
    QVERIFY(dropFiles({QUrl::fromLocalFile(one), QUrl::fromLocalFile(h.folder() + "other.png")}));
    QCOMPARE(h.batch->fileList().size(), 2);
    QCOMPARE(editor.windowTitle(), one);
}

void MainWindowTest::floatingPanelsMoveByDraggingTheirBackground() {
    EditorHarness h;
    TForm1& editor = h.create();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* panel = h.find<QWidget>("ResizePAnel");
    // Shown directly, as no picture is loaded here. Dragging the panel has to work without one.
    panel->show();
    const QPoint start = panel->pos();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), panel->mapToGlobal(QPointF(45, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(45, 25));
    // The panel moves by the distance from the press to the move, (45, 25) - (5, 5) = (40, 20),
    // and the release must not shift it further.
    QCOMPARE(panel->pos(), start + QPoint(40, 20));
}

void MainWindowTest::shutdownDeletesTheWorkingCopyButKeepsTheFolder() {
    EditorHarness h;
    TForm1& editor = h.create();
    const QString path = writeFixture(h.folder(), "p.bmp", encodeBmp(gradient(10, 10)));
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    // The path is fetched now because reset() below destroys the window, after which neither the
    // editor reference nor its model may be used.
    const QString copy = editor.model().workingCopyPath();
    QVERIFY(QFile::exists(copy));
    h.editor.reset();
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFileInfo(h.folder() + "temp").isDir());
}

// The effect's job writes the undo point while the window closes: the job ends before the
// working copy is deleted, so no copy is written after the delete.
void MainWindowTest::closingDuringAnEffectLeavesNoWorkingCopy() {
    // Whether the job is still running at the close is a matter of timing, so the sequence is
    // repeated with a new harness each time. The large picture keeps the effect busy long enough
    // to make the overlap likely.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EditorHarness h;
        TForm1& editor = h.create();
        const QString path = writeFixture(h.folder(), "p.bmp", encodeBmp(gradient(2400, 1600)));
        h.prompts.openAnswers.push_back({path});
        editor.sSpeedButton1Click();
        test::settle();
        const QString copy = editor.model().workingCopyPath();
        QVERIFY(QFile::exists(copy));
        // No settling between this trigger and the reset: waiting here would let the effect finish
        // and the test would no longer cover a close during the job.
        h.find<QAction>("Blur1")->trigger();
        h.editor.reset();
        QVERIFY2(!QFile::exists(copy), qPrintable(QStringLiteral("attempt %1").arg(attempt)));
    }
}

// Whether every entry of the menu (and of the menus below it) has a mnemonic of its own among
// its siblings; entries whose text is data (the last file, the language names) are left out.
void checkMnemonics(const QList<QAction*>& entries, const QString& where) {
    // Created anew for each level, since a letter must be unique among siblings only: two
    // different menus may both use it.
    QSet<QChar> seen;
    for (const QAction* entry : entries) {
        if (entry->isSeparator() || entry->text().isEmpty() || entry->property(kNoMnemonic).toBool())
            continue;
        const QChar letter = mnemonicOf(entry->text());
        QVERIFY2(!letter.isNull(), qPrintable(where + ": " + entry->text()));
        QVERIFY2(!seen.contains(letter), qPrintable(where + ": " + entry->text()));
        seen.insert(letter);
        if (entry->menu())
            checkMnemonics(entry->menu()->actions(), where + " > " + entry->text());
    }
}

void MainWindowTest::standardShortcutsAndMenuMnemonics() {
    EditorHarness h;
    TForm1& editor = h.create();
    const struct {
        const char* item;
        QKeySequence::StandardKey key;
    } standard[] = {{"Open1", QKeySequence::Open},       {"Save1", QKeySequence::Save},
                    {"Exit1", QKeySequence::Quit},       {"Undo1", QKeySequence::Undo},
                    {"Copy1", QKeySequence::Copy},       {"Paste1", QKeySequence::Paste},
                    {"Zoomin1", QKeySequence::ZoomIn},   {"Zoomout1", QKeySequence::ZoomOut}};
    for (const auto& [item, key] : standard) {
        QAction* action = h.find<QAction>(item);
        QVERIFY2(action, item);
        QVERIFY2(!action->shortcut().isEmpty(), item);
        // The platform's own key where it has one.
        if (!QKeySequence::keyBindings(key).isEmpty())
            QVERIFY2(action->shortcuts().contains(QKeySequence::keyBindings(key).first()), item);
    }
    // These three must have the Ctrl combination as their primary shortcut whatever the platform's
    // table says, because the key sequences sent below rely on it.
    for (const auto& [item, key] : {std::pair{"Open1", Qt::Key_O}, std::pair{"Save1", Qt::Key_S}, std::pair{"Exit1", Qt::Key_Q}})
        QCOMPARE(h.find<QAction>(item)->shortcut(), QKeySequence(Qt::CTRL | key));

    // The keys reach their commands in the running window.
    editor.show();
    // Waits for the window to be active, not merely exposed, because shortcuts are matched in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keySequence(&editor, QKeySequence(Qt::CTRL | Qt::Key_O));
    QTRY_COMPARE(h.prompts.count("open"), 1);

    checkMnemonics(editor.menuBar()->actions(), QStringLiteral("menu bar"));
    // A language file's captions carry no mnemonics: the menus give them new ones.
    editor.settings().write(keys::lang, QStringLiteral("Cestina"));
    // Writing the key alone changes nothing on screen; this handler reads it and puts the new
    // captions in place.
    editor.Button2Click();
    // The title is compared without its mnemonic, because the menus have added one to the caption
    // from the language file.
    QCOMPARE(withoutMnemonic(h.find<QMenu>("File1")->title()), QString::fromUtf8("Soubor"));
    checkMnemonics(editor.menuBar()->actions(), QStringLiteral("Czech menu bar"));
    // Kept for last, since it closes the window. It also shows that the shortcut still works after
    // the captions were replaced.
    QTest::keySequence(&editor, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTRY_VERIFY(!editor.isVisible());
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// generated meta-object code, which is required here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

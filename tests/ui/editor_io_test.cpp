// Taking results out of the editor and bringing pictures in: save, export, copy and paste.
#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "imaging/picture_qimage.h"
#include "picture_makers.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// An editor with a loaded photo-like picture at the given quality.
QString loadPhoto(EditorHarness& h, int quality) {
    h.create();
    h.editor->settings().write(keys::q, quality);
    const QString path = h.folder() + "photo.png";
    writePngFile(path, test::makePhotoLikePicture(320, 240));
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
    return path;
}

Bytes fileBytes(const QString& path) { return readFile(path); }

} // namespace

class EditorIoTest : public QObject {
    Q_OBJECT
private slots:
    void saveWritesTheOutputJpegUnderTheProposedName();
    void exportsWriteTheDecompressedOutputAndRememberTheName();
    void proposedNamesCarryTheExtensionOfTheFormatWritten();
    void aFailedWriteReportsAndKeepsTheOldFile();
    void copyThenPasteMakesTheOutputTheNewWorkingPicture();
    void pasteWithoutAPictureDoesNothing();
    void saveAndCopyDuringWorkActOnItsResultWithoutWaitingInTheHandler();
};

void EditorIoTest::saveWritesTheOutputJpegUnderTheProposedName() {
    EditorHarness h;
    const QString opened = loadPhoto(h, 60);
    TForm1& editor = *h.editor;

    // Save proposes the opened file's name as a JPEG; confirming it writes the JPEG bytes there
    // and leaves the opened PNG alone.
    const Bytes original = fileBytes(opened);
    const QString proposed = h.folder() + "photo.jpg";
    h.prompts.saveAnswers.push_back(proposed);
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, proposed);
    QCOMPARE(h.prompts.lastSave->filter, QString::fromUtf8(main_texts::kSaveFilter));
    QCOMPARE(h.prompts.lastSave->defaultSuffix, QString::fromUtf8(main_texts::kSaveSuffix));
    QCOMPARE(fileBytes(proposed), test::output(editor));
    QCOMPARE(fileBytes(opened), original);

    // A typed name without extension gets ".jpg"; saving twice gives identical files.
    h.prompts.saveAnswers.push_back(h.folder() + "b");
    editor.sSpeedButton3Click();
    test::settle();
    h.prompts.saveAnswers.push_back(h.folder() + "c.jpg");
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(fileBytes(h.folder() + "b.jpg"), test::output(editor));
    QCOMPARE(fileBytes(h.folder() + "c.jpg"), fileBytes(h.folder() + "b.jpg"));

    // Cancel writes nothing.
    editor.sSpeedButton3Click();
    test::settle();
    QVERIFY(!QFile::exists(h.folder() + "d.jpg"));
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorIoTest::exportsWriteTheDecompressedOutputAndRememberTheName() {
    EditorHarness h;
    const QString opened = loadPhoto(h, 10);
    TForm1& editor = *h.editor;
    const Picture output = decodeJpeg(test::output(editor));
    QVERIFY(!(output == test::working(editor)));  // quality 10 shows artefacts

    const QString bmp = h.folder() + "out.bmp";
    h.prompts.saveAnswers.push_back(bmp);
    editor.BMP1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->filter, QString::fromUtf8(main_texts::kBmpFilter));
    QCOMPARE(decodeBmp(fileBytes(bmp)), output);

    // The next export proposes the name last used, as a PNG; its bytes hold the same pixels.
    // Its compression reports progress up to 100, on the toolbar's gauge while it runs.
    QSignalSpy progress(&editor.model(), &EditorModel::writeProgress);
    h.prompts.saveAnswers.push_back(h.folder() + "out");
    editor.PNG1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "out.png");
    QCOMPARE(h.prompts.lastSave->defaultSuffix, QString::fromUtf8(main_texts::kPngSuffix));
    QCOMPARE(decodePng(fileBytes(h.folder() + "out.png")), output);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    auto* gauge = editor.findChild<QProgressBar*>(QStringLiteral("sGauge1"));
    QVERIFY(gauge && !gauge->isVisible());

    // Save still proposes the opened file; cancelled, it leaves that name in the shared
    // dialog, so the next export proposes it too.
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "photo.jpg");
    editor.BMP1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "photo.bmp");
}

void EditorIoTest::proposedNamesCarryTheExtensionOfTheFormatWritten() {
    EditorHarness h;
    loadPhoto(h, 50);
    TForm1& editor = *h.editor;
    struct Step {
        void (TForm1::*command)();
        const char* typed;    // what the user leaves in the name field (cancelled when empty)
        const char* proposed; // what the command proposes
    };
    // Names with dots in the folder or none at all, and several dots in the name.
    QDir().mkpath(h.folder() + "my.photos");
    const Step steps[] = {
        {&TForm1::sSpeedButton3Click, "", "photo.jpg"},
        {&TForm1::PNG1Click, "my.photos/holiday", "photo.png"},
        {&TForm1::BMP1Click, "", "my.photos/holiday.bmp"},
        {&TForm1::PNG1Click, "archive.2024.jpg", "my.photos/holiday.png"},
        {&TForm1::BMP1Click, "", "archive.2024.bmp"},
    };
    for (const Step& step : steps) {
        if (*step.typed)
            h.prompts.saveAnswers.push_back(h.folder() + step.typed);
        (editor.*step.command)();
        test::settle();
        QCOMPARE(h.prompts.lastSave->fileName, h.folder() + step.proposed);
    }
    // A name the user typed with another extension is written as typed: the user chose it.
    QVERIFY(QFile::exists(h.folder() + "archive.2024.jpg"));
}

void EditorIoTest::aFailedWriteReportsAndKeepsTheOldFile() {
    EditorHarness h;
    loadPhoto(h, 50);
    TForm1& editor = *h.editor;
    h.prompts.saveAnswers.push_back(h.folder() + "missing-folder/x.jpg");
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 1);

    // A target that is a folder cannot be written; the folder stays.
    QDir().mkpath(h.folder() + "folder.jpg");
    h.prompts.saveAnswers.push_back(h.folder() + "folder.jpg");
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.count("error"), 2);
    QVERIFY(QFileInfo(h.folder() + "folder.jpg").isDir());
}

void EditorIoTest::copyThenPasteMakesTheOutputTheNewWorkingPicture() {
    EditorHarness h;
    const QString opened = loadPhoto(h, 30);
    TForm1& editor = *h.editor;
    const Picture output = decodeJpeg(test::output(editor));
    const QString workingCopy = editor.model().workingCopyPath();
    const Bytes workingCopyBefore = fileBytes(workingCopy);

    editor.Copy1Click();
    test::settle();
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    editor.Paste1Click();
    test::settle();

    QCOMPARE(test::working(editor), output);
    const Bytes stream = encodeBmp(output);
    // A paste's stream is its BMP form: only its size is kept.
    QCOMPARE(test::source(editor).size, qint64(stream.size()));
    QCOMPARE(h.find<DigitDisplay>("JvgDigits1")->value(), int(stream.size() / 1024));
    // The next probe compresses the already compressed picture again.
    QCOMPARE(test::output(editor), encodeJpeg(output, {30, true}));
    // A paste is no load: caption, "last" and the working copy stay those of the opened file.
    QCOMPARE(editor.windowTitle(), opened);
    QCOMPARE(editor.settings().read(keys::last, QString()), opened);
    QCOMPARE(fileBytes(workingCopy), workingCopyBefore);
}

void EditorIoTest::pasteWithoutAPictureDoesNothing() {
    EditorHarness h;
    TForm1& editor = h.create();
    QApplication::clipboard()->setText(QStringLiteral("not a picture"));
    editor.Paste1Click();
    test::settle();
    QVERIFY(!test::hasPicture(editor));
    // Pasting a picture into an empty editor enables the picture commands.
    QApplication::clipboard()->setImage(asQImage(test::makeGradientPicture(40, 30)).copy());
    editor.Paste1Click();
    test::settle();
    QCOMPARE(test::working(editor), test::makeGradientPicture(40, 30));
    QVERIFY(h.find<QWidget>("sPanel1")->isEnabled());
    QVERIFY(!test::output(editor).empty());
    QCOMPARE(h.prompts.count("error"), 0);
}

// Save and Copy pressed while an effect runs return at once (no event loop of their own runs
// inside the handler); the dialog and the copy come once the effect's probe has arrived, and
// they take that probe's output.
void EditorIoTest::saveAndCopyDuringWorkActOnItsResultWithoutWaitingInTheHandler() {
    EditorHarness h;
    loadPhoto(h, 60);
    TForm1& editor = *h.editor;
    const Bytes before = test::output(editor);
    QApplication::clipboard()->setText(QStringLiteral("not yet"));

    h.find<QAction>("Invert1")->trigger();
    const QString target = h.folder() + "during.jpg";
    h.prompts.saveAnswers.push_back(target);
    editor.sSpeedButton3Click();
    editor.Copy1Click();
    QVERIFY(editor.model().busy());
    QCOMPARE(h.prompts.count("save"), 0);
    QVERIFY(!QApplication::clipboard()->mimeData()->hasImage());

    test::settle();
    QTRY_VERIFY(QFile::exists(target));
    QCOMPARE(h.prompts.count("save"), 1);
    QVERIFY(test::output(editor) != before);
    QCOMPARE(fileBytes(target), test::output(editor));
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    const QImage copied = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB888),
             asQImage(*editor.model().output()).convertToFormat(QImage::Format_RGB888));
}

QTEST_MAIN(EditorIoTest)
#include "editor_io_test.moc"

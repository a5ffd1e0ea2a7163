// Taking results out of the editor and bringing pictures in: save, export, copy and paste.
#include "core/bmp_reader.h"
#include "core/bmp_writer.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "exif_fixtures.h"
#include "imaging/picture_qimage.h"
#include "picture_makers.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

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
    void exportsWriteTheDecompressedOutputIntoTheFolderLastSavedTo();
    void theTypedExtensionChoosesWhatIsWritten();
    void pasteGivesThePictureItsOwnIdentity();
    void pastedTransparencyIsFlattenedAgainstWhite();
    void quittingAfterAnUnsavedChangeAsks_data();
    void quittingAfterAnUnsavedChangeAsks();
    void aFailedWriteReportsAndKeepsTheOldFile();
    void copyThenPasteMakesTheOutputTheNewWorkingPicture();
    void pasteWithoutAPictureDoesNothing();
    void saveAndCopyDuringWorkActOnItsResultWithoutWaitingInTheHandler();
};

void EditorIoTest::saveWritesTheOutputJpegUnderTheProposedName() {
    EditorHarness h;
    const QString opened = loadPhoto(h, 60);
    TForm1& editor = *h.editor;

    // Save proposes the opened file's name with the format's name and extension beside it;
    // confirming it writes the JPEG bytes there and leaves the opened PNG alone.
    const Bytes original = fileBytes(opened);
    const QString proposed = h.folder() + "photo-jpeg.jpg";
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

void EditorIoTest::exportsWriteTheDecompressedOutputIntoTheFolderLastSavedTo() {
    EditorHarness h;
    const QString opened = loadPhoto(h, 10);
    TForm1& editor = *h.editor;
    const Picture output = decodeJpeg(test::output(editor));
    QVERIFY(!(output == test::working(editor)));  // quality 10 shows artefacts

    // The first proposal lies beside the picture and is never the picture's own name.
    QDir().mkpath(h.folder() + "out");
    const QString bmp = h.folder() + "out/first.bmp";
    h.prompts.saveAnswers.push_back(bmp);
    editor.BMP1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "photo-bmp.bmp");
    QCOMPARE(h.prompts.lastSave->filter, QString::fromUtf8(main_texts::kBmpFilter));
    QCOMPARE(decodeBmp(fileBytes(bmp)), output);

    // Then every command proposes the folder last saved to. The PNG's compression reports
    // progress up to 100, on the toolbar's gauge while it runs.
    QSignalSpy progress(&editor.model(), &EditorModel::writeProgress);
    h.prompts.saveAnswers.push_back(h.folder() + "out/second");
    editor.PNG1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "out/photo-png.png");
    QCOMPARE(h.prompts.lastSave->defaultSuffix, QString::fromUtf8(main_texts::kPngSuffix));
    QCOMPARE(decodePng(fileBytes(h.folder() + "out/second.png")), output);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    auto* gauge = editor.findChild<QProgressBar*>(QStringLiteral("sGauge1"));
    QVERIFY(gauge && !gauge->isVisible());
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "out/photo-jpeg.jpg");
    QCOMPARE(editor.settings().read(keys::savedir), h.folder() + "out");

    // A folder that is gone: beside the picture again.
    QDir(h.folder() + "out").removeRecursively();
    editor.BMP1Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName, h.folder() + "photo-bmp.bmp");
    QVERIFY(QFile::exists(opened));
}

void EditorIoTest::theTypedExtensionChoosesWhatIsWritten() {
    EditorHarness h;
    loadPhoto(h, 50);
    TForm1& editor = *h.editor;
    const Bytes jpeg = test::output(editor);
    const Picture decompressed = decodeJpeg(jpeg);
    QDir().mkpath(h.folder() + "my.photos");
    enum class Written { Jpeg, Png, Bmp };
    struct Case {
        void (TForm1::*command)();
        const char* typed;   // what the user leaves in the name field
        const char* written; // the file that appears
        Written kind;
    };
    // A known extension wins over the command; any other name gets the command's extension.
    const Case cases[] = {
        {&TForm1::sSpeedButton3Click, "a.png", "a.png", Written::Png},
        {&TForm1::sSpeedButton3Click, "b.BMP", "b.BMP", Written::Bmp},
        {&TForm1::sSpeedButton3Click, "c.txt", "c.txt.jpg", Written::Jpeg},
        {&TForm1::sSpeedButton3Click, "my.photos/d", "my.photos/d.jpg", Written::Jpeg},
        {&TForm1::PNG1Click, "e.jpeg", "e.jpeg", Written::Jpeg},
        {&TForm1::PNG1Click, "archive.2024", "archive.2024.png", Written::Png},
        {&TForm1::BMP1Click, "f.png", "f.png", Written::Png},
    };
    for (const Case& c : cases) {
        h.prompts.saveAnswers.push_back(h.folder() + c.typed);
        (editor.*c.command)();
        test::settle();
        const QString written = h.folder() + c.written;
        QVERIFY2(QFile::exists(written), c.written);
        switch (c.kind) {
        case Written::Jpeg:
            QCOMPARE(fileBytes(written), jpeg);
            break;
        case Written::Png:
            QCOMPARE(decodePng(fileBytes(written)), decompressed);
            break;
        case Written::Bmp:
            QCOMPARE(decodeBmp(fileBytes(written)), decompressed);
            break;
        }
    }
    QVERIFY(!QFile::exists(h.folder() + "c.txt"));

    // A name that got an extension added and exists is asked about; No keeps the file.
    const Bytes kept{1, 2, 3};
    writeFileAtomically(h.folder() + "c.txt.jpg", kept);
    h.prompts.saveAnswers.push_back(h.folder() + "c.txt");
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.count("question"), 1);
    QVERIFY(h.prompts.messages("question").first().startsWith(QStringLiteral("c.txt.jpg")));
    QCOMPARE(fileBytes(h.folder() + "c.txt.jpg"), kept);

    // A WebP name makes the output WebP: the chooser follows and the file holds WebP data.
    h.prompts.saveAnswers.push_back(h.folder() + "g.webp");
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.find<QComboBox>("FormatComboBox")->currentIndex(), int(EncodeFormat::Webp));
    QCOMPARE(sniffKind(fileBytes(h.folder() + "g.webp")), PictureKind::Webp);
    QCOMPARE(fileBytes(h.folder() + "g.webp"), test::output(editor));
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorIoTest::pasteGivesThePictureItsOwnIdentity() {
    EditorHarness h;
    TForm1& editor = h.create();
    // A phone photo with a position, resized before the paste.
    test::TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone");
    ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{49, 1}, {12, 1}, {31, 1}});
    ifd0.sub(0x8769).undefined(0x9000, "0230");
    const Bytes photo = test::jpegWithExif(ifd0.tiff());
    const QString path = h.folder() + "phone.jpg";
    writeFileAtomically(path, photo);
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    QVERIFY(test::working(editor).width() != 40);
    QVERIFY(h.find<QToolButton>("GEObutton")->isEnabled());
    QCOMPARE(editor.windowTitle(), path);

    QApplication::clipboard()->setImage(asQImage(test::makeGradientPicture(40, 30)).copy());
    editor.Paste1Click();
    test::settle();
    QCOMPARE(editor.windowTitle(), QString::fromUtf8(main_texts::kPastedTitle).arg(40).arg(30) + " - " +
                                       QString::fromUtf8(main_texts::kCaption));
    for (const char* readout : {"ResolutionPanel1", "ResolutionPanel2"})
        QCOMPARE(h.find<QLabel>(readout)->text(), QStringLiteral("40x30"));
    QCOMPARE(h.find<QLineEdit>("sSpinEdit1")->text(), QStringLiteral("40"));
    QCOMPARE(h.find<QLineEdit>("sSpinEdit2")->text(), QStringLiteral("30"));
    // Nothing of the photo's EXIF data or position is offered for the pasted picture.
    QCOMPARE(h.find<QLabel>("sPanel3")->text(), QString::fromUtf8(main_texts::kNA));
    QVERIFY(!h.find<QToolButton>("GEObutton")->isEnabled());
    QVERIFY(!h.find<QAction>("EXIF1")->isEnabled());
    QVERIFY(!h.find<QAction>("GPSinfo1")->isEnabled());
    // Save proposes a name of its own, beside the folder of the last picture file.
    editor.sSpeedButton3Click();
    test::settle();
    QCOMPARE(h.prompts.lastSave->fileName,
             h.folder() + QString::fromUtf8(main_texts::kPastedName) + "-jpeg.jpg");
    // "last" still names the opened file: the menu's last picture is a file.
    QCOMPARE(editor.settings().read(keys::last), path);
}

void EditorIoTest::pastedTransparencyIsFlattenedAgainstWhite() {
    EditorHarness h;
    TForm1& editor = h.create();
    // Opaque red, transparent green, half-transparent blue, in each alpha layout Qt hands out.
    for (const QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888}) {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
        image.setPixelColor(1, 0, QColor(0, 255, 0, 0));
        image.setPixelColor(2, 0, QColor(0, 0, 255, 128));
        QApplication::clipboard()->setImage(image.convertToFormat(format));
        editor.Paste1Click();
        const Picture& pasted = test::working(editor);
        QCOMPARE(pasted.width(), 3);
        const std::uint8_t* bgr = pasted.row(0);
        const auto pixel = [bgr](int x) { return QColor(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]); };
        QCOMPARE(pixel(0), QColor(255, 0, 0));
        QCOMPARE(pixel(1), QColor(255, 255, 255));
        QVERIFY2(std::abs(pixel(2).red() - 127) <= 2 && pixel(2).blue() == 255, qPrintable(pixel(2).name()));
    }
}

void EditorIoTest::quittingAfterAnUnsavedChangeAsks_data() {
    QTest::addColumn<int>("change");      // 0 none, 1 an effect that has arrived, 2 one still running
    QTest::addColumn<bool>("ask");        // the "askquit" setting
    QTest::addColumn<int>("answer");      // SaveChoice, when asked
    QTest::addColumn<bool>("saveChosen"); // the save dialog is answered
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    const int save = int(SaveChoice::Save), discard = int(SaveChoice::Discard),
              cancel = int(SaveChoice::Cancel);
    QTest::newRow("unchanged") << 0 << true << cancel << false << false << true << false;
    QTest::newRow("cancel") << 1 << true << cancel << false << true << false << false;
    QTest::newRow("discard") << 1 << true << discard << false << true << true << false;
    QTest::newRow("save") << 1 << true << save << true << true << true << true;
    QTest::newRow("save, dialog cancelled") << 1 << true << save << false << true << false << false;
    QTest::newRow("question turned off") << 1 << false << cancel << false << false << true << false;
    QTest::newRow("closed while the effect runs") << 2 << true << cancel << false << true << false << false;
}

void EditorIoTest::quittingAfterAnUnsavedChangeAsks() {
    QFETCH(int, change);
    QFETCH(bool, ask);
    QFETCH(int, answer);
    QFETCH(bool, saveChosen);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    EditorHarness h;
    loadPhoto(h, 60);
    TForm1& editor = *h.editor;
    editor.settings().write(keys::askquit, ask);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    if (change) {
        h.find<QAction>("Invert1")->trigger();
        if (change == 1)
            test::settle();
    }
    h.prompts.saveChangesAnswers.push_back(SaveChoice(answer));
    const QString target = h.folder() + "kept.jpg";
    if (saveChosen)
        h.prompts.saveAnswers.push_back(target);
    editor.close();
    test::settle();
    QCOMPARE(h.prompts.count("saveChanges"), asked ? 1 : 0);
    QTRY_COMPARE(editor.isVisible(), !closed);
    QCOMPARE(QFile::exists(target), saved);
    if (saved)
        QCOMPARE(fileBytes(target), test::output(editor));
    // Once saved, or when the user stayed, a save makes the next close quiet.
    if (!closed) {
        h.prompts.saveAnswers.push_back(h.folder() + "later.jpg");
        editor.sSpeedButton3Click();
        test::settle();
        editor.close();
        test::settle();
        QCOMPARE(h.prompts.count("saveChanges"), 1);
        QVERIFY(!editor.isVisible());
    }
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
    // A paste is no load: "last" and the working copy stay those of the opened file.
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

// The editor opens WebP and AVIF files as it opens its other inputs: through the open command,
// by content, upright, with the compression probe run on them; a damaged file is refused with
// the format's message and the picture already open stays.
#include "core/picture_file.h"
#include "editor_harness.h"
#include "oriented_photos.h"
#include "picture_makers.h"
#include "webp_avif_files.h"

#include <QTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

class EditorWebpAvifTest : public QObject {
    Q_OBJECT
private slots:
    void opensBothFormatsAndProbesThem();
    void aDamagedFileKeepsThePictureOpen();
};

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

QTEST_MAIN(EditorWebpAvifTest)
#include "editor_webp_avif_test.moc"

// The editor opening crafted files that claim far more than they hold: each open ends with
// the file's error (or its picture) within a few seconds of processor time, and the whole
// process never grows past a few hundred megabytes.
#include "core/safe_file.h"
#include "bench_measure.h"
#include "decode_bombs.h"
#include "editor_harness.h"
#include "hostile_files.h"

using namespace vistrel;
using vistrel::test::EditorHarness;

// Feeds prepared byte strings through the editor's ordinary open command and checks the outcome
// and its cost. The data function fills a table of file name, content and expected result, and Qt
// Test runs the test function once per row. Each run builds its own harness and editor, but all
// rows share one process, which matters for the memory check.
class EditorHostileFilesTest : public QObject {
    Q_OBJECT
private slots:
    void everyCraftedFileOpensWithinFiveSecondsAndSixHundredMegabytes_data();
    void everyCraftedFileOpensWithinFiveSecondsAndSixHundredMegabytes();
};

void EditorHostileFilesTest::everyCraftedFileOpensWithinFiveSecondsAndSixHundredMegabytes_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    // The explicit length keeps zero bytes inside the content, and QByteArray copies it, so the
    // temporary passed in may die after the call.
    const auto add = [](const char* name, const char* fileName, const Bytes& bytes, bool loads) {
        QTest::newRow(name) << QString::fromLatin1(fileName)
                            << QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                            << loads;
    };
    add("PNG tEXt claiming 2 GiB", "text.png", test::makePngWithHugeChunkClaim("tEXt"), false);
    add("PNG sPLT claiming 2 GiB", "palette.png", test::makePngWithHugeChunkClaim("sPLT"), false);
    add("PNG with a thousand compressed texts", "texts.png",
        test::makePngWithCompressedText(1000, std::size_t(8) << 20), true);
    // 16384 x 16384 is 268,435,456 pixels; at three bytes each that is 768 MiB, already over the
    // 600 asked for below.
    add("progressive JPEG behind comments", "padded.jpg",
        test::withJpegPadding(test::makeJpegBomb(16384, 16384, 1, 1), 140000), false);
    add("progressive CMYK JPEG behind comments", "cmyk.jpg",
        test::withJpegPadding(test::makeJpegBomb(16384, 16384, 4, 40), 140000), false);
    add("arithmetic-coded JPEG of 2.6 KB", "arithmetic.jpg", test::makeJpegBomb(16384, 16384, 1, 1, false, true, 2600),
        false);
    // Not a picture the editor shows, but its EXIF block is read before that is known.
    add("TIFF with 4096 entries over 4 MB", "region.tif",
        test::makeTiffNamingOneRegion(4096, std::uint32_t(4) << 20), false);
    for (const test::HostileFile& file : test::floodsAndGrids())
        add(file.name, file.fileName, file.bytes, file.loads);
}

void EditorHostileFilesTest::everyCraftedFileOpensWithinFiveSecondsAndSixHundredMegabytes() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    EditorHarness h;
    TForm1& editor = h.create();
    const QString path = h.folder() + fileName;
    writeFileAtomically(path, ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                       std::size_t(bytes.size())));
    // The clock starts once the editor exists and the file is written, and stops after settling,
    // so work that outlasts the click counts too.
    const double before = test::processCpuSeconds();
    h.prompts.openAnswers.push_back({path});
    editor.sSpeedButton1Click();
    test::settle();
    const double cpu = test::processCpuSeconds() - before;
    // A refused file must give exactly one error and leave no picture; a loaded one must give
    // none.
    QCOMPARE(h.prompts.count("error"), loads ? 0 : 1);
    QCOMPARE(test::hasPicture(editor), loads);
    QVERIFY2(cpu < 5.0, qPrintable(QStringLiteral("%1 s of processor time").arg(cpu)));
    // The peak is a high-water mark for the whole process and never falls, so one greedy row can
    // make later rows fail as well.
    QVERIFY2(test::peakMegabytes(RUSAGE_SELF) < test::memoryBoundMegabytes(600),
             qPrintable(QStringLiteral("%1 MB at the peak").arg(test::peakMegabytes(RUSAGE_SELF))));
}

QTEST_MAIN(EditorHostileFilesTest)
#include "editor_hostile_files_test.moc"

// The editor model's ordering rules: requests run in order, a newer probe supersedes an older
// one, the event loop stays free while pixels are worked on, and a rejected file changes
// nothing.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/bmp_writer.h"
#include "core/ssim.h"
#include "core/ssimulacra2.h"
#include "editor/editor_model.h"
#include "imaging/effect_table.h"
#include "imaging/sharp_resize.h"
#include "one_processor.h"
#include "picture_makers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace vistrel;

namespace {

// The folder is declared first and so destroyed last: the working copy's folder outlives the model
// that writes into it.
struct Fixture {
    QTemporaryDir folder;
    EditorModel model;

    // Set before any load, because the model saves its undo point to this path.
    Fixture() { model.setWorkingCopyPath(folder.filePath("temp.bmp")); }

    QString write(const QString& name, const Bytes& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        // The file is closed when the function returns, so a load started with the returned path
        // sees all the bytes.
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }

    // Loads a photo-like BMP of the given size and waits for its probe.
    void loadPhoto(int width, int height, int quality = 74) {
        const QString path = write("photo.bmp", encodeBmp(test::makePhotoLikePicture(width, height)));
        model.load(path, {quality, true});
        // load() only queues the work. Without this wait the figures and output would not be there
        // yet.
        model.waitUntilIdle();
        if (!model.figures())
            qFatal("the fixture did not load");
    }
};

// Encodes directly with the options the tests give to a probe, so the model's output can be
// compared byte for byte.
Bytes expectedJpeg(const Picture& picture, int quality) { return encodeJpeg(picture, {quality, true}); }

double ssimOfOutput(const EditorModel& model) { return structuralSimilarity(*model.inputView(), *model.output()); }

} // namespace

class EditorModelTest : public QObject {
    Q_OBJECT
private slots:
    void theLastOfManyProbesGivesTheReadoutsAndOutput();
    void eventsAreHandledWhileALargeProbeRuns();
    void changesApplyInOrderEachOnTheResultOfTheOneBefore();
    void aFailedChangeAfterASupersededProbeStillEndsWithCurrentReadouts();
    void aProbeAskedForDuringAResizeKeepsTheResize();
    void aRejectedFileLeavesTheStateAsItWas_data();
    void aRejectedFileLeavesTheStateAsItWas();
    void theSsimFollowsTheReadoutsAndBelongsToTheLastOutput();
    void theScoreFollowsTheSsimForTheLastOutput();
};

void EditorModelTest::theLastOfManyProbesGivesTheReadoutsAndOutput() {
    Fixture f;
    f.loadPhoto(1600, 1200);
    // Created after the load, so the load's own probe is not counted.
    QSignalSpy probed(&f.model, &EditorModel::probed);
    int callbacks = 0;
    int lastCallbackQuality = -1;
    for (int quality : {10, 90, 35, 60, 20}) {
        // The quality is captured by value because the loop variable is gone when the callback
        // runs. The counters are captured by reference and outlive the wait below.
        f.model.probe({quality, true}, [&, quality](const JobOutcome&) {
            ++callbacks;
            lastCallbackQuality = quality;
        });
    }
    f.model.waitUntilIdle();
    // Whatever ran in between, the end state is the last request's.
    QCOMPARE(f.model.figures()->quality, 20);
    QCOMPARE(f.model.outputJpeg(), expectedJpeg(*f.model.working(), 20));
    QCOMPARE(*f.model.output(), decodeJpeg(f.model.outputJpeg()));
    QCOMPARE(lastCallbackQuality, 20);
    // Superseded probes are dropped: fewer results reach the window than were asked for.
    QVERIFY(probed.count() < 5);
    // How many probes are dropped depends on timing, so only the upper bound is checked.
    QVERIFY(callbacks < 5);
}

void EditorModelTest::eventsAreHandledWhileALargeProbeRuns() {
    Fixture f;
    // 12 million pixels keep the probe busy long enough for the timer to fire before it ends.
    f.loadPhoto(4000, 3000);
    bool handledWhileBusy = false;
    f.model.probe({50, true});
    QVERIFY(f.model.busy());
    // A zero timer fires on the next pass of the event loop, which runs inside waitUntilIdle(). It
    // would not see a busy model if the probe blocked this thread.
    QTimer::singleShot(0, &f.model, [&] { handledWhileBusy = f.model.busy(); });
    f.model.waitUntilIdle();
    QVERIFY(handledWhileBusy);
    QCOMPARE(f.model.figures()->quality, 50);
}

void EditorModelTest::changesApplyInOrderEachOnTheResultOfTheOneBefore() {
    Fixture f;
    f.loadPhoto(300, 200);
    Picture expected = *f.model.working();
    Picture scratch;
    for (EffectId id : {EffectId::RotateClockwise, EffectId::InvertColours, EffectId::MirrorHorizontal})
        applyEffect(id, expected, 0, scratch);

    // The order shows in the result, since rotating and then mirroring differs from the reverse.
    // The probe at 45 in between must not win: the output has the last effect's quality, 30.
    f.model.effect(EffectId::RotateClockwise, {40, true});
    f.model.probe({45, true});
    f.model.effect(EffectId::InvertColours, {40, true});
    f.model.effect(EffectId::MirrorHorizontal, {30, true});
    f.model.waitUntilIdle();
    QCOMPARE(*f.model.working(), expected);
    QCOMPARE(*f.model.inputView(), expected);
    QCOMPARE(f.model.outputJpeg(), expectedJpeg(expected, 30));
    // The undo point is the picture before the last effect.
    Picture beforeLast = *f.model.working();
    // Mirroring is its own inverse, so applying it once more gives the picture before the last
    // effect.
    applyEffect(EffectId::MirrorHorizontal, beforeLast, 0, scratch);
    QCOMPARE(loadPicture(f.model.workingCopyPath()), beforeLast);
}

void EditorModelTest::aFailedChangeAfterASupersededProbeStillEndsWithCurrentReadouts() {
    Fixture f;
    f.loadPhoto(800, 600);
    Picture inverted = *f.model.working();
    Picture scratch;
    applyEffect(EffectId::InvertColours, inverted, 0, scratch);
    QString error;
    f.model.effect(EffectId::InvertColours, {55, true});
    // Too wide for any picture: the resize fails after the effect's probe was superseded.
    QSignalSpy failures(&f.model, &EditorModel::failed);
    f.model.resize(Picture::kMaxSide + 1, 10, {55, true}, [&](const JobOutcome& o) { error = o.error; });
    f.model.waitUntilIdle();
    QVERIFY(!error.isEmpty());
    // The failure is reported once, through the signal, with the outcome's own message; the
    // superseded probe before it is no failure.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), error);
    QCOMPARE(*f.model.working(), inverted);
    QCOMPARE(f.model.outputJpeg(), expectedJpeg(inverted, 55));
    QCOMPARE(f.model.figures()->quality, 55);
}

void EditorModelTest::aProbeAskedForDuringAResizeKeepsTheResize() {
    // A newer probe makes the resize's own probe pointless, never the resize itself: the
    // resize is kept and shown, and the probe that follows describes it.
    Fixture f;
    f.loadPhoto(2400, 1800);
    Picture expected = *f.model.working();
    resizeWith(expected, 1500, 1100, Resample::Sharp);
    ProbeParams sharp{50, true};
    sharp.resample = Resample::Sharp;
    QSignalSpy failures(&f.model, &EditorModel::failed);
    QString error;
    f.model.resize(1500, 1100, sharp, [&](const JobOutcome& o) { error = o.error; });
    f.model.probe({60, true});
    f.model.waitUntilIdle();
    QCOMPARE(failures.count(), 0);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(*f.model.working(), expected);
    QCOMPARE(*f.model.inputView(), expected);
    QCOMPARE(f.model.figures()->quality, 60);
    QCOMPARE(f.model.outputJpeg(), expectedJpeg(expected, 60));
}

void EditorModelTest::aRejectedFileLeavesTheStateAsItWas_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("gif without a picture") << QByteArray("GIF89a\x01\x00\x01\x00", 10);
    QTest::newRow("tiff without a directory") << QByteArray("II*\x00\x08\x00\x00\x00", 8);
    QTest::newRow("four bytes") << QByteArray("\xFF\xD8\xFF", 3);
    QTest::newRow("broken jpeg") << QByteArray("\xFF\xD8\xFF\xE0garbage-and-more-garbage", 28);
    QTest::newRow("broken png") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    QTest::newRow("bmp header only") << QByteArray("BM\x36\x00\x00\x00", 6);
}

void EditorModelTest::aRejectedFileLeavesTheStateAsItWas() {
    QFETCH(QByteArray, content);
    Fixture f;
    f.loadPhoto(120, 90, 33);
    const SharedPicture working = f.model.working();
    const SharedPicture shown = f.model.inputView();
    const Bytes output = f.model.outputJpeg();
    const Bytes source = f.model.source().bytes;
    const ProbeFigures figures = *f.model.figures();
    const Picture undoPoint = loadPicture(f.model.workingCopyPath());

    const QString path = f.write("bad.jpg", Bytes(content.begin(), content.end()));
    JobOutcome outcome;
    QSignalSpy failures(&f.model, &EditorModel::failed);
    f.model.load(path, {80, true}, [&](const JobOutcome& o) { outcome = o; });
    f.model.waitUntilIdle();

    QVERIFY(outcome.failed());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), outcome.error);
    QCOMPARE(outcome.titlePath.value_or(QString()), QFileInfo(path).absoluteFilePath());
    QCOMPARE(f.model.working(), working);
    QCOMPARE(f.model.inputView(), shown);
    QCOMPARE(f.model.outputJpeg(), output);
    QCOMPARE(f.model.source().bytes, source);
    QCOMPARE(f.model.figures()->quality, figures.quality);
    QCOMPARE(f.model.figures()->differenceText, figures.differenceText);
    QCOMPARE(loadPicture(f.model.workingCopyPath()), undoPoint);
}

// On one processor the SSIM is measured after the other readouts were delivered, as work the
// progress panel does not wait for; a newer probe drops the older one's SSIM, and an SSIM
// dropped for a request that then fails is measured once the queue is empty.
void EditorModelTest::theSsimFollowsTheReadoutsAndBelongsToTheLastOutput() {
    test::OneProcessor pinned; // before the model's worker thread starts
    Fixture f;
    f.loadPhoto(1600, 1200);
    QVERIFY(!f.model.figures()->ssimPending);
    QCOMPARE(f.model.figures()->ssim, ssimOfOutput(f.model));

    struct Seen {
        bool pending = false;
        bool busy = true;
    };
    std::optional<Seen> atProbe, atSsim;
    QSignalSpy measured(&f.model, &EditorModel::ssimMeasured);
    const auto probed = connect(&f.model, &EditorModel::probed, [&] {
        atProbe = Seen{f.model.figures()->ssimPending, f.model.busy()};
    });
    connect(&f.model, &EditorModel::ssimMeasured, [&] {
        atSsim = Seen{f.model.figures()->ssimPending, f.model.busy()};
    });
    f.model.probe({30, true});
    f.model.waitUntilIdle();
    QVERIFY(atProbe && atProbe->pending);
    QVERIFY(atSsim && !atSsim->pending);
    QVERIFY2(!atSsim->busy, "measuring the SSIM is not shown as busy");
    QCOMPARE(measured.count(), 1);
    QCOMPARE(f.model.figures()->quality, 30);
    QCOMPARE(f.model.figures()->ssim, ssimOfOutput(f.model));
    disconnect(probed);

    // A newer probe asked for as soon as the older one's readouts are there.
    bool askedAgain = false;
    const auto again = connect(&f.model, &EditorModel::probed, [&] {
        if (!std::exchange(askedAgain, true))
            f.model.probe({90, true});
    });
    f.model.probe({10, true});
    f.model.waitUntilIdle();
    disconnect(again);
    QCOMPARE(f.model.figures()->quality, 90);
    QVERIFY(!f.model.figures()->ssimPending);
    QCOMPARE(f.model.figures()->ssim, ssimOfOutput(f.model));

    // A request that ends in a failure after the readouts: the SSIM still comes, for them.
    QString error;
    const auto failing = connect(&f.model, &EditorModel::probed, [&] {
        f.model.resize(Picture::kMaxSide + 1, 10, {40, true}, [&](const JobOutcome& o) { error = o.error; });
    });
    f.model.probe({40, true});
    f.model.waitUntilIdle();
    disconnect(failing);
    QVERIFY(!error.isEmpty());
    QCOMPARE(f.model.figures()->quality, 40);
    QVERIFY(!f.model.figures()->ssimPending);
    QCOMPARE(f.model.figures()->ssim, ssimOfOutput(f.model));
}

// The perceptual score comes after the readouts and the SSIM, as work of its own that a newer
// probe supersedes; it is always the score of the output shown.
void EditorModelTest::theScoreFollowsTheSsimForTheLastOutput() {
    Fixture f;
    f.loadPhoto(900, 600);
    QVERIFY(!f.model.figures()->scorePending);
    QCOMPARE(f.model.figures()->score, ssimulacra2(*f.model.inputView(), *f.model.output()));

    QStringList order;
    connect(&f.model, &EditorModel::probed, [&] {
        order << (f.model.figures()->scorePending ? QStringLiteral("probed, score pending") : QStringLiteral("probed"));
    });
    connect(&f.model, &EditorModel::ssimMeasured, [&] { order << QStringLiteral("ssim"); });
    connect(&f.model, &EditorModel::scoreMeasured, [&] {
        order << (f.model.busy() ? QStringLiteral("score, busy") : QStringLiteral("score"));
    });
    f.model.probe({20, true});
    f.model.waitUntilIdle();
    QCOMPARE(order.first(), QStringLiteral("probed, score pending"));
    QCOMPARE(order.last(), QStringLiteral("score"));
    QCOMPARE(order.count(QStringLiteral("score")), 1);
    QCOMPARE(f.model.figures()->score, ssimulacra2(*f.model.inputView(), *f.model.output()));

    // Probes asked for in a row: one score, of the last output.
    order.clear();
    for (int quality : {30, 50, 70})
        f.model.probe({quality, true});
    f.model.waitUntilIdle();
    QCOMPARE(order.count(QStringLiteral("score")), 1);
    QCOMPARE(f.model.figures()->quality, 70);
    QCOMPARE(f.model.figures()->score, ssimulacra2(*f.model.inputView(), *f.model.output()));
}

// No widgets are used, so a QCoreApplication is enough; it still supplies the event loop.
QTEST_GUILESS_MAIN(EditorModelTest)
#include "editor_model_test.moc"

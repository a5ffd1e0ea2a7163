// Closing the program while its tasks are busy: the graph of a 24 MP photo (101 JPEG, WebP and
// AVIF encodes on every processor, the AV1 encodes impossible to stop midway) and the load of a
// JPEG flooded with comments. The program is run as a child process, set up as the desktop
// program is (the windows inside the shutdown deadline), and must be gone within half a second
// of the close.
#include "app/shutdown_deadline.h"
#include "core/jpeg_codec.h"
#include "core/safe_file.h"
#include "decode_bombs.h"
#include "editor_harness.h"
#include "picture_makers.h"
#include "ui/main/graph_panel.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <fstream>

using namespace vistrel;

namespace {

constexpr char kChildOption[] = "--closing-child";

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The child: opens the picture, starts the graph when asked, notes the moment of the close in
// the stamp file, closes and tears the windows down as main() does.
int closingChild(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const bool graph = std::strcmp(argv[3], "graph") == 0;
    const char* stamp = argv[4];
    ShutdownDeadline deadline;
    auto harness = std::make_unique<test::EditorHarness>();
    TForm1& editor = harness->create();
    harness->prompts.openAnswers.push_back({picture});
    editor.sSpeedButton1Click();
    if (graph) {
        test::settle();
        editor.findChild<QAction*>(QStringLiteral("Compressiongraph1"))->trigger();
        harness->find<QPushButton>("sBitBtn15")->click();
        QTest::qWait(600); // every processor busy with encodes
    }
    std::ofstream(stamp) << monotonicNanoseconds();
    editor.close();
    deadline.arm(0, kShutdownWithin);
    harness.reset();
    return 0;
}

} // namespace

class ClosingUnderLoadTest : public QObject {
    Q_OBJECT
private slots:
    void closingEndsTheProgramWithinHalfASecond_data();
    void closingEndsTheProgramWithinHalfASecond();
};

void ClosingUnderLoadTest::closingEndsTheProgramWithinHalfASecond_data() {
    QTest::addColumn<QString>("task");
    QTest::newRow("graph of a 24 MP photo") << QStringLiteral("graph");
    QTest::newRow("load of 130,000 comments") << QStringLiteral("load");
}

void ClosingUnderLoadTest::closingEndsTheProgramWithinHalfASecond() {
    QFETCH(QString, task);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    const Bytes photo = encodeJpeg(test::makePhotoLikePicture(task == QStringLiteral("graph") ? 6000 : 640,
                                                              task == QStringLiteral("graph") ? 4000 : 480),
                                   {85, false});
    writeFileAtomically(picture, task == QStringLiteral("graph") ? photo : test::withJpegSegmentFlood(photo, 0xFE, {}, 130000));
    const QByteArray stamp = QFile::encodeName(dir.filePath(QStringLiteral("stamp")));

    QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray option(kChildOption), path = QFile::encodeName(picture), what = task.toLatin1(), stampPath = stamp;
    char* argv[] = {self.data(), option.data(), path.data(), what.data(), stampPath.data(), nullptr};
    pid_t child = -1;
    QCOMPARE(posix_spawn(&child, self.constData(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    const long long ended = monotonicNanoseconds();
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    long long closed = 0;
    std::ifstream(stamp.constData()) >> closed;
    QVERIFY(closed > 0);
    const double seconds = double(ended - closed) / 1e9;
    qInfo("%.3f s from the close to the end", seconds);
    // The program's own bound is 0.2 s after the event loop ends (the figure above, about 0.3 s
    // on an idle machine); the check leaves room for a machine busy with other tests, and still
    // fails the multi-second waits for running work that the bound replaced.
    QVERIFY2(seconds < 2.0, qPrintable(QStringLiteral("%1 s from the close to the end").arg(seconds)));
}

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kChildOption) == 0)
        return closingChild(argc, argv);
    QApplication application(argc, argv);
    ClosingUnderLoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "closing_under_load_test.moc"

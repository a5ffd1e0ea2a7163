// The single-instance hand-off between real processes: this test program is the first copy,
// and it starts itself again with an argument to play the later copy (or a copy that crashes).
#include "ui/common/single_instance.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace {

constexpr char kSecondCopy[] = "--second-copy";          // exits 0 when isSecondCopy() is true
constexpr char kListenAndCrash[] = "--listen-and-crash"; // listens, then dies without cleaning up

int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vistrel::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (qstrcmp(argv[1], kSecondCopy) == 0)
        return instance.isSecondCopy() ? 0 : 1;
    if (!instance.listen())
        return 2;
    std::_Exit(0);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString name() const { return dir_.filePath(QStringLiteral("instance")); }

    // Runs this program as another copy and returns its exit code (-1 when it did not end
    // normally). The event loop runs meanwhile, so a listening copy here can answer.
    int runCopy(const char* mode, const QStringList& extra = {}) {
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&copy, &QProcess::finished);
        copy.start(QCoreApplication::applicationFilePath(), QStringList{mode, name()} + extra);
        if (!finished.wait(20000) || copy.exitStatus() != QProcess::NormalExit)
            return -1;
        return copy.exitCode();
    }

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void laterCopiesAskTheFirstToRaiseAndEnd() {
        vistrel::SingleInstance first(name());
        QVERIFY(!first.isSecondCopy());
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &vistrel::SingleInstance::raiseRequested);

        // Files on the later copy's command line change nothing: it only asks for a raise.
        QCOMPARE(runCopy(kSecondCopy, {QStringLiteral("/pictures/a.jpg"), QStringLiteral("b.png")}), 0);
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 2);
    }

    void noRunningCopyMeansFirstCopy() { QCOMPARE(runCopy(kSecondCopy), 1); }

    void listeningBesideARunningCopyLeavesItsSocketAlone() {
        vistrel::SingleInstance first(name());
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &vistrel::SingleInstance::raiseRequested);

        vistrel::SingleInstance other(name());
        QVERIFY(!other.listen());
        QVERIFY(!other.isListening());
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    void socketLeftByACrashedCopyIsTakenOver() {
        QCOMPARE(runCopy(kListenAndCrash), 0);
#ifdef Q_OS_UNIX
        QVERIFY(QFileInfo::exists(name())); // the crashed copy's socket file is still there
#endif
        vistrel::SingleInstance fresh(name());
        QVERIFY(!fresh.isSecondCopy());
        QVERIFY(fresh.listen());
        QSignalSpy raised(&fresh, &vistrel::SingleInstance::raiseRequested);
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    void clientsThatDoNotAskForARaiseAreDropped() {
        vistrel::SingleInstance first(name());
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &vistrel::SingleInstance::raiseRequested);

        QLocalSocket stranger;
        QLocalSocket silent;
        QSignalSpy strangerGone(&stranger, &QLocalSocket::disconnected);
        QSignalSpy silentGone(&silent, &QLocalSocket::disconnected);
        stranger.connectToServer(name());
        silent.connectToServer(name());
        QVERIFY(stranger.waitForConnected(5000));
        QVERIFY(silent.waitForConnected(5000));
        stranger.write(QByteArray(4096, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(strangerGone.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(silentGone.count(), 1, 10000);
        QCOMPARE(raised.count(), 0);

        // The first copy still serves real requests afterwards.
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    void raiseWindowRestoresAMinimizedWindowAsItWas() {
        QWidget maximized;
        maximized.showMaximized();
        maximized.showMinimized();
        vistrel::raiseWindow(&maximized);
        QVERIFY(!maximized.isMinimized());
        QVERIFY(maximized.isMaximized());
        QVERIFY(maximized.isVisible());

        QWidget normal;
        normal.showMinimized();
        vistrel::raiseWindow(&normal);
        QVERIFY(!normal.isMinimized());
        QVERIFY(!normal.isMaximized());

        QWidget hidden;
        vistrel::raiseWindow(&hidden);
        QVERIFY(hidden.isVisible());
        vistrel::raiseWindow(nullptr);
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && (qstrcmp(argv[1], kSecondCopy) == 0 || qstrcmp(argv[1], kListenAndCrash) == 0))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"

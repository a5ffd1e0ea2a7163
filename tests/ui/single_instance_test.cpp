// The single-instance hand-off between real processes: this test program is the first copy,
// and it starts itself again with an argument to play the later copy (or a copy that crashes).
#include "ui/common/private_folder.h"
#include "ui/common/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises SingleInstance from both ends of its socket, with real processes. main() looks at the
// first argument: a known mode makes the process a short-lived child that reports through its exit
// code, anything else runs the tests. A test usually holds a listening instance here, starts
// children through runCopy() and counts the raiseRequested signals they cause. The two sides meet
// at the path from name() or, for the program's own choice of name, through TMPDIR and
// XDG_RUNTIME_DIR, which must then be the same in both processes.
constexpr char kSecondCopy[] = "--second-copy";                // exits 0 when isSecondCopy() is true
constexpr char kListenAndCrash[] = "--listen-and-crash";       // listens, then dies without cleaning up
constexpr char kDefaultSecondCopy[] = "--default-second-copy"; // the program's own name choice

// The exit code is the whole answer to the parent: 0 for a second copy or a successful listen, 1
// for a first copy, 2 when listening failed. main() has already checked that argv holds what the
// mode needs.
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Handled before argv[2] is read, because main() accepts this mode without a further argument.
    // runCopy() passes a name all the same, and it is ignored here.
    if (qstrcmp(argv[1], kDefaultSecondCopy) == 0)
        return vistrel::SingleInstance().isSecondCopy() ? 0 : 1;
    vistrel::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (qstrcmp(argv[1], kSecondCopy) == 0)
        return instance.isSecondCopy() ? 0 : 1;
    if (!instance.listen())
        return 2;
    // _Exit runs no destructors and no exit handlers, so the instance cannot close its server and
    // the socket file stays behind as after a crash.
    std::_Exit(0);
}

} // namespace

// Restores TMPDIR and XDG_RUNTIME_DIR.
struct EnvironmentGuard {
    QByteArray tmp = qgetenv("TMPDIR");
    // Kept beside the value because qgetenv() returns an empty array both for an unset variable
    // and for an empty one, and the two must be restored differently.
    bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // As a destructor this also runs when a failed QVERIFY or a QSKIP returns early, so later
    // tests do not inherit a changed environment.
    ~EnvironmentGuard() {
        hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR");
        hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    }
};

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // QTemporaryDir creates its folder for the owner alone, which an explicit name needs in order
    // to be accepted.
    QString name() const { return dir_.filePath(QStringLiteral("instance")); }

    // Runs this program as another copy and returns its exit code (-1 when it did not end
    // normally). The event loop runs meanwhile, so a listening copy here can answer.
    int runCopy(const char* mode, const QStringList& extra = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess copy;
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedChannels);
        // Connected before start(), so that even a child that ends at once is counted.
        QSignalSpy finished(&copy, &QProcess::finished);
        copy.start(QCoreApplication::applicationFilePath(), QStringList{mode, name()} + extra);
        // The spy's wait() runs the event loop, where QProcess::waitForFinished() would block it
        // and leave a listening instance here unable to answer. A child that cannot start never
        // emits finished, so that case also ends as -1, after 20 seconds.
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
        // The child may have ended before this process has handled its request, so the count is
        // polled. It adds up over the test: 1 after the first child, 2 after the second.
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
        // Taking over a leftover socket file must not extend to one that still answers. The child
        // below then proves that the path still leads to the first instance.
        QVERIFY(!other.listen());
        QVERIFY(!other.isListening());
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    void socketLeftByACrashedCopyIsTakenOver() {
        // 0 also says that the child's listen() succeeded, since a failure would give 2.
        QCOMPARE(runCopy(kListenAndCrash), 0);
#ifdef Q_OS_UNIX
        QVERIFY(QFileInfo::exists(name())); // the crashed copy's socket file is still there
#endif
        vistrel::SingleInstance fresh(name());
        // The file exists but nobody answers behind it, so it must neither count as a running copy
        // nor stop listen() from taking the name.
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
        // One client sends bytes that are no raise request, the other sends nothing at all, so
        // dropping the second cannot depend on received data.
        stranger.write(QByteArray(4096, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(strangerGone.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(silentGone.count(), 1, 10000);
        // Checked after both disconnects, when neither client can cause a late raise.
        QCOMPARE(raised.count(), 0);

        // The first copy still serves real requests afterwards.
        QCOMPARE(runCopy(kSecondCopy), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    // Where the program's own socket goes: only into a private folder of this user.
    void defaultNameLivesOnlyInAPrivateFolder_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("inTempFolder"); // else in XDG_RUNTIME_DIR, or nowhere
        // When false, the default name must be empty and the instance disabled, and inTempFolder
        // is not looked at.
        QTest::addColumn<bool>("trusted");
        QTest::newRow("temp folder made for us") << "none" << true << true;
        QTest::newRow("private XDG_RUNTIME_DIR") << "runtime-private" << false << true;
        // An unsuitable runtime folder does not disable the feature: the choice falls back to the
        // temp folder.
        QTest::newRow("XDG_RUNTIME_DIR readable by others") << "runtime-0755" << true << true;
        QTest::newRow("ours, kept from an earlier run") << "own-0700" << true << true;
        QTest::newRow("pre-made, open to everyone") << "own-0777" << true << false;
        QTest::newRow("pre-made, group access") << "own-0750" << true << false;
        QTest::newRow("pre-made by another user") << "foreign-0700" << true << false;
        QTest::newRow("a link to a private folder") << "symlink" << true << false;
        QTest::newRow("a file") << "file" << true << false;
    }
    void defaultNameLivesOnlyInAPrivateFolder() {
        QFETCH(QString, setup);
        QFETCH(bool, inTempFolder);
        QFETCH(bool, trusted);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString uid = QString::number(::getuid());
        const QString shared = temp.filePath(QStringLiteral("vistrel-") + uid);
        const QByteArray sharedBytes = QFile::encodeName(shared);
        const QString runtime = temp.filePath(QStringLiteral("runtime"));
        // Must be constructed before the first change below, because it records the values to
        // restore.
        EnvironmentGuard guard;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        // The "none" row matches no branch, so the per-user folder does not exist yet and has to
        // be made by the code under test.
        if (setup.startsWith(QLatin1String("runtime-"))) {
            QVERIFY(QDir().mkdir(runtime));
            QCOMPARE(::chmod(QFile::encodeName(runtime).constData(),
                             setup == QLatin1String("runtime-private") ? 0700 : 0755),
                     0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        } else if (setup.startsWith(QLatin1String("own-")) || setup == QLatin1String("foreign-0700")) {
            QCOMPARE(::mkdir(sharedBytes.constData(), 0700), 0);
            // mkdir() is subject to the umask, so chmod() sets the exact mode. It comes from the
            // last four characters of the row's setup, read as octal: "own-0750" gives 0750.
            QCOMPARE(::chmod(sharedBytes.constData(), mode_t(setup.right(4).toInt(nullptr, 8))), 0);
            if (setup == QLatin1String("foreign-0700") && ::chown(sharedBytes.constData(), 65534, 65534) != 0)
                QSKIP("making a folder of another user needs root");
        } else if (setup == QLatin1String("symlink")) {
            // The link's target is itself private with mode 0700, so a refusal can only come from
            // the link.
            QVERIFY(QDir().mkdir(runtime));
            QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
            QVERIFY(QFile::link(runtime, shared));
        } else if (setup == QLatin1String("file")) {
            QFile file(shared);
            QVERIFY(file.open(QIODevice::NewOnly));
        }

        const QString name = vistrel::SingleInstance::defaultServerName();
        const QString socket = QStringLiteral("VSTL6-") + uid;
        if (!trusted) {
            QCOMPARE(name, QString());
            vistrel::SingleInstance instance;
            QVERIFY(!instance.isEnabled());
            QVERIFY(!instance.listen());
            QVERIFY(!instance.isSecondCopy());
            return;
        }
        // With user id 1000 this is vistrel-1000/VSTL6-1000 or runtime/VSTL6-1000 under the test's
        // temporary folder.
        QCOMPARE(name, (inTempFolder ? shared : runtime) + u'/' + socket);
        QVERIFY(vistrel::isPrivateFolder(QFileInfo(name).absolutePath()));
        vistrel::SingleInstance instance;
        QVERIFY(instance.isEnabled());
        QVERIFY(instance.listen());
    }

    // Another user made the per-user temp folder first and listens in it: a later copy does
    // not hand off to it (and so does not end with no window); with the folder ours, it does.
    void noHandOffThroughAFolderAnotherUserCouldListenIn() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString uid = QString::number(::getuid());
        const QString shared = temp.filePath(QStringLiteral("vistrel-") + uid);
        QCOMPARE(::mkdir(QFile::encodeName(shared).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        // A copy for the child alone; this process keeps its own variables until the second half
        // of the test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        QLocalServer squatter;
        // Listens at the very path the child would pick if it accepted the folder, so a wrong
        // hand-off would find someone there.
        QVERIFY(squatter.listen(shared + QStringLiteral("/VSTL6-") + uid));
        QCOMPARE(runCopy(kDefaultSecondCopy, {}, environment), 1);
        // runCopy() ran the event loop, so a connection by the child would be waiting here.
        QVERIFY(!squatter.hasPendingConnections());
        squatter.close();

        // The same folder made private: the hand-off works through the program's own name.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0700), 0);
        // From here on this process has to arrive at the same default name as the child, so it
        // gets the same two settings before the instance is constructed.
        EnvironmentGuard guard;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        vistrel::SingleInstance first;
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &vistrel::SingleInstance::raiseRequested);
        QCOMPARE(runCopy(kDefaultSecondCopy, {}, environment), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    void explicitNameOutsideAPrivateFolderIsRefused() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // Opens up a folder that was created private, so its mode is the reason for the refusal.
        QCOMPARE(::chmod(QFile::encodeName(temp.path()).constData(), 0777), 0);
        vistrel::SingleInstance instance(temp.filePath(QStringLiteral("instance")));
        QVERIFY(!instance.isEnabled());
        QVERIFY(!instance.listen());
        QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("instance"))));
        // A plain name would be a socket in the shared temp folder.
        QVERIFY(!vistrel::SingleInstance(QStringLiteral("VSTL6-plain")).isEnabled());
    }

    void raiseWindowRestoresAMinimizedWindowAsItWas() {
        QWidget maximized;
        maximized.showMaximized();
        // showMinimized() adds the minimized state and keeps the maximized one, so raising has to
        // clear just the first; showNormal() would lose both.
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
        // Nothing to compare here: the call with no window just has to return.
        vistrel::raiseWindow(nullptr);
    }
};

int main(int argc, char** argv) {
    // Decided before the QApplication is built, because runChild() creates its own application
    // object and a process may have only one. The modes that take a name need argc of at least 3,
    // since argv[2] is read for them.
    if ((argc >= 3 && (qstrcmp(argv[1], kSecondCopy) == 0 || qstrcmp(argv[1], kListenAndCrash) == 0)) ||
        (argc >= 2 && qstrcmp(argv[1], kDefaultSecondCopy) == 0))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"

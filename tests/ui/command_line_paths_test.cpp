// File names from the command line: names that are not UTF-8 still reach exactly the file
// whose bytes they are.
#include "ui/common/command_line_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vistrel;

namespace {

// Makes a file by the raw bytes of its path (Qt cannot name it) holding the given content.
bool makeRawFile(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + QFile::encodeName(path) + ">";
    return file.readAll();
}

} // namespace

class CommandLinePathsTest : public QObject {
    Q_OBJECT

    QTemporaryDir pictures_;
    QTemporaryDir links_;
    QByteArray folder_; // pictures_ as bytes, ending with '/'

private slots:
    void initTestCase() {
        QVERIFY(pictures_.isValid());
        QVERIFY(links_.isValid());
        folder_ = QFile::encodeName(pictures_.path()) + '/';
        QVERIFY(makeRawFile(folder_ + "caf\xe9.jpg", "latin-1 name"));
        QVERIFY(makeRawFile(folder_ + "caf\xef\xbf\xbd.jpg", "the name Qt decodes it to"));
        QVERIFY(makeRawFile(folder_ + "caf\xc3\xa9.jpg", "utf-8 name"));
        QVERIFY(QDir().mkdir(pictures_.filePath(QStringLiteral("sub\xc3\xa9"))));
        QCOMPARE(::mkdir((folder_ + "dir\xff").constData(), 0700), 0);
        QVERIFY(makeRawFile(folder_ + "dir\xff/plain.png", "odd folder"));
    }

    void everyNameOpensItsOwnFile_data() {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("standIn");
        QTest::newRow("latin-1 name") << QByteArray("caf\xe9.jpg") << QByteArray("latin-1 name") << true;
        QTest::newRow("utf-8 name") << QByteArray("caf\xc3\xa9.jpg") << QByteArray("utf-8 name") << false;
        QTest::newRow("name holding U+FFFD itself")
            << QByteArray("caf\xef\xbf\xbd.jpg") << QByteArray("the name Qt decodes it to") << false;
        QTest::newRow("latin-1 folder")
            << QByteArray("dir\xff/plain.png") << QByteArray("odd folder") << true;
    }
    void everyNameOpensItsOwnFile() {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, content);
        QFETCH(bool, standIn);
        for (const bool relative : {false, true}) {
            const QString previous = QDir::currentPath();
            QByteArray given = folder_ + argument;
            if (relative) {
                QVERIFY(QDir::setCurrent(pictures_.path()));
                given = argument;
            }
            const QString path = commandLinePath(given, links_.path());
            const QByteArray read = contentOf(path);
            QDir::setCurrent(previous);
            QCOMPARE(read, content);
            if (!standIn) {
                // A valid name is passed on as its own text, unchanged.
                QCOMPARE(path, QString::fromUtf8(given));
                continue;
            }
            QVERIFY(path.startsWith(links_.path() + QStringLiteral("/names/")));
            // The stand-in shows the readable part of the name.
            QCOMPARE(QFileInfo(path).fileName(),
                     QString::fromUtf8(argument.mid(argument.lastIndexOf('/') + 1)));
            // The same name gives the same stand-in every time.
            QCOMPARE(commandLinePath(folder_ + argument, links_.path()), path);
        }
    }

    void standInThatPointsElsewhereIsRemade() {
        const QByteArray argument = folder_ + "caf\xe9.jpg";
        const QString path = commandLinePath(argument, links_.path());
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(pictures_.filePath(QStringLiteral("caf\xc3\xa9.jpg")), path));
        QCOMPARE(contentOf(commandLinePath(argument, links_.path())), QByteArray("latin-1 name"));
        QVERIFY(QFile::remove(path));
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::NewOnly));
        plain.close();
        QCOMPARE(contentOf(commandLinePath(argument, links_.path())), QByteArray("latin-1 name"));
    }

    void withoutAPrivateFolderNoStandInIsMade() {
        QTemporaryDir open;
        QVERIFY(open.isValid());
        QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
        const QString path = commandLinePath(folder_ + "caf\xe9.jpg", open.path());
        // Nothing is made in the open folder, and the decoded text (which names another file
        // here) is not what is passed on: the file is held open instead.
        QVERIFY(
            QDir(open.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
        QVERIFY(path.startsWith(QStringLiteral("/proc/self/fd/")));
        QCOMPARE(contentOf(path), QByteArray("latin-1 name"));
        // A missing file cannot be held open: its decoded text is all there is.
        QCOMPARE(commandLinePath(folder_ + "gone\xe9.jpg", open.path()),
                 QFile::decodeName(folder_ + "gone\xe9.jpg"));
    }

    void argumentsAfterTheProgramNameAreTaken() {
        QByteArray program("vistrel");
        QByteArray first("/a b/c.jpg");
        QByteArray second("r\xc3\xa9sum\xc3\xa9.png");
        char* argv[] = {program.data(), first.data(), second.data(), nullptr};
        QCOMPARE(commandLinePaths(3, argv),
                 (QStringList{QStringLiteral("/a b/c.jpg"), QString::fromUtf8("r\xc3\xa9sum\xc3\xa9.png")}));
        QCOMPARE(commandLinePaths(1, argv), QStringList());
    }
};

QTEST_GUILESS_MAIN(CommandLinePathsTest)
#include "command_line_paths_test.moc"

// The directory selection's search runs off the interface thread: "OK" returns at once with
// the button bar disabled, the result arrives later, and closing the window during a search
// hands nothing over.
#include "ui/batch/batch_texts.h"
#include "ui/batch/directory_window.h"

#include "core/app_paths.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vistrel;

class DirectorySearchTest : public QObject {
    Q_OBJECT

private:
    // A tree with enough files that a search takes a while.
    static void makeTree(const QString& root, int folders, int filesEach) {
        for (int f = 0; f < folders; ++f) {
            const QString folder = root + QStringLiteral("/d%1/e").arg(f);
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < filesEach; ++i) {
                QFile file(folder + QStringLiteral("/p%1.jpg").arg(i));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
    }

private slots:
    void okReturnsAtOnceAndTheResultArrivesLater() {
        QTemporaryDir root;
        makeTree(root.path(), 3, 4);
        test::ScriptedPrompts prompts;
        prompts.folderAnswers = {root.path()};
        TForm7 window;
        window.show();
        window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        QSignalSpy found(&window, &TForm7::filesFound);
        QSignalSpy closed(&window, &QDialog::finished);

        window.findChild<QToolButton*>(QStringLiteral("GO_BUTTON"))->click();
        // Nothing has been handed over inside the click; the window shows that it searches.
        QCOMPARE(found.count(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString::fromUtf8(batch_texts::kDirectoryLoading));
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("ButtonBar"))->isEnabled());
        // A second "OK" meanwhile starts nothing.
        window.GO_BUTTONClick();

        QTRY_COMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toStringList().size(), 12);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(window.windowTitle(), QString::fromUtf8(batch_texts::kDirectoryCaption));
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("ButtonBar"))->isEnabled());
        QVERIFY(!window.searching());
    }

    void closingDuringTheSearchHandsNothingOver() {
        QTemporaryDir root;
        makeTree(root.path(), 40, 50);
        test::ScriptedPrompts prompts;
        prompts.folderAnswers = {root.path()};
        auto* window = new TForm7;
        window->show();
        window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        QSignalSpy found(window, &TForm7::filesFound);
        window->findChild<QToolButton*>(QStringLiteral("GO_BUTTON"))->click();
        window->reject();
        QVERIFY(!window->searching());
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("ButtonBar"))->isEnabled());
        QTest::qWait(50);
        QCOMPARE(found.count(), 0);

        // Deleting the window during a search waits for it and delivers nothing afterwards.
        window->show();
        window->findChild<QToolButton*>(QStringLiteral("GO_BUTTON"))->click();
        delete window;
        QTest::qWait(50);
        QCOMPARE(found.count(), 0);
    }
};

QTEST_MAIN(DirectorySearchTest)
#include "directory_search_test.moc"

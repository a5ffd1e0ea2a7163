// The start-up "send to" question: asked when the program is not installed with its own desktop
// entry, left out when the installed entry already offers the program to file managers.
#include "core/app_paths.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "ui/common/shell_services.h"
#include "editor_harness.h"
#include "ui/main/main_window_texts.h"

#include <QDir>
#include <QFile>

using namespace vistrel;
using vistrel::test::EditorHarness;

class SendToQuestionTest : public QObject {
    Q_OBJECT
private slots:
    void askedOnlyWithoutTheInstalledEntry_data();
    void askedOnlyWithoutTheInstalledEntry();
};

void SendToQuestionTest::askedOnlyWithoutTheInstalledEntry_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("no installed entry") << false;
    QTest::newRow("installed entry") << true;
}

void SendToQuestionTest::askedOnlyWithoutTheInstalledEntry() {
    QFETCH(bool, installed);
    QTemporaryDir data;
    QVERIFY(QDir().mkpath(data.filePath("system/applications")));
    if (installed) {
        QFile entry(data.filePath("system/applications/") + QLatin1String(texts::kDesktopId) + ".desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", data.filePath("system").toUtf8());
    qputenv("XDG_DATA_HOME", data.filePath("user").toUtf8());
    {
        EditorHarness h;
        TForm1& editor = h.create(true);
        h.prompts.questionAnswers.push_back(true);
        editor.Timer1Timer();
        test::settle();
        const QString written = QDir(shell::sendToFolder()).filePath(shell::sendToFileName());
        if (installed) {
            QCOMPARE(h.prompts.count("question"), 0);
            QVERIFY(!QFile::exists(written));
        } else {
            QCOMPARE(h.prompts.messages("question"), QStringList{QString::fromUtf8(main_texts::kSendToQuestion)});
            QVERIFY(editor.settings().read(keys::sendto, false));
            QVERIFY(QFile::exists(written));
            QVERIFY(!written.endsWith(QLatin1String(texts::kDesktopId) + ".desktop"));
            // The entry starts the program in its own folder, which exists as long as the
            // program does (a cache folder may be cleaned away).
            QFile entry(written);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(entry.readAll()).split(u'\n').contains("Path=" + paths::executableFolder()));
        }
    }
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_DATA_HOME", dataHome);
}

QTEST_MAIN(SendToQuestionTest)
#include "send_to_question_test.moc"

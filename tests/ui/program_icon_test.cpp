// Every window carries the program icon, from the theme when installed, built in otherwise.
#include "editor_harness.h"
#include "ui/common/program_icon.h"

#include <QApplication>

using namespace vistrel;

// Checks that the program icon exists, that applying it to the application also sets the desktop
// file name, and that the editor and batch windows made afterwards have an icon.
class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowCarriesTheIcon();
};

void ProgramIconTest::everyWindowCarriesTheIcon() {
    QVERIFY(!programIcon().isNull());
    // An installed theme may offer other sizes, so 256 x 256 is required only without one.
    QVERIFY(programIcon().availableSizes().contains(QSize(256, 256)) || QIcon::hasThemeIcon(kDesktopId));
    applyProgramIcon(*qApp);
    QCOMPARE(QGuiApplication::desktopFileName(), QString::fromLatin1(kDesktopId));
    test::EditorHarness h;
    h.create();
    for (QWidget* window : {static_cast<QWidget*>(h.editor.get()), static_cast<QWidget*>(h.batch)})
        QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->objectName()));
}

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"

// The editor's command table: every row's control is made with the row's caption and key, every
// menu command of the window has a row, and each row's enabling rule holds before a load,
// after a plain picture and after a photo with a GPS position.
#include "core/picture_file.h"
#include "editor_harness.h"
#include "exif_fixtures.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/command_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

bool enabled(const QObject* control) {
    if (const auto* action = qobject_cast<const QAction*>(control))
        return action->isEnabled();
    return qobject_cast<const QWidget*>(control)->isEnabled();
}

// A photo whose EXIF block holds a GPS position.
Bytes photoWithPosition() {
    test::TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone");
    test::TiffDirectory& gps = ifd0.sub(0x8825);
    gps.ascii(0x0001, "N").rationals(0x0002, {{50, 1}, {5, 1}, {0, 1}});
    gps.ascii(0x0003, "E").rationals(0x0004, {{14, 1}, {25, 1}, {0, 1}});
    return test::jpegWithExif(ifd0.tiff());
}

void open(EditorHarness& h, const QString& name, const Bytes& bytes) {
    const QString path = h.folder() + name;
    writeFileAtomically(path, bytes);
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
}

} // namespace

class CommandTableTest : public QObject {
    Q_OBJECT
private slots:
    void rowsMakeTheirControls() {
        EditorHarness h;
        h.create();
        for (const CommandRow& row : commandTable()) {
            QObject* control = h.editor->findChild<QObject*>(QString::fromLatin1(row.name));
            QVERIFY2(control, row.name);
            if (auto* action = qobject_cast<QAction*>(control)) {
                if (row.caption && !action->property(kNoMnemonic).toBool())
                    QCOMPARE(withoutMnemonic(action->text()), QString::fromUtf8(row.caption));
                QCOMPARE(action->shortcut(), row.key);
            } else if (auto* button = qobject_cast<QAbstractButton*>(control); button && row.caption) {
                QCOMPARE(button->text(), QString::fromUtf8(row.caption).replace("&", "&&"));
            }
        }
        // Every command of the menus is a row of the table; the effects, the zoom steps, the
        // difference map and its kind, the split view and the language names come from tables of
        // their own.
        const QStringList elsewhere{"Zoomin1",        "Zoomout1",  "Actualsize1", "Zoomtofit1",
                                    "Differencemap1", "Scoremap1", "Splitview1"};
        QStringList missing;
        for (QAction* menuEntry : h.editor->menuBar()->actions()) {
            const QString menuName = menuEntry->menu()->objectName();
            if (menuName == QLatin1String("Language1"))
                continue;
            std::function<void(QMenu*)> walk = [&](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator())
                        continue;
                    if (QMenu* sub = action->menu()) {
                        if (sub->objectName() != QLatin1String("EffectsMenu"))
                            walk(sub);
                        continue;
                    }
                    if (!elsewhere.contains(action->objectName()) && !commandRow(qPrintable(action->objectName())))
                        missing << action->objectName();
                }
            };
            walk(menuEntry->menu());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));
    }

    void enablingFollowsTheRules() {
        EditorHarness h;
        h.create();
        const auto check = [&h](bool picture, bool exif, bool position, const char* when) {
            for (const CommandRow& row : commandTable()) {
                const bool expected = row.needs == Needs::Nothing    ? true
                                      : row.needs == Needs::Picture ? picture
                                      : row.needs == Needs::Exif    ? exif
                                                                     : position;
                QObject* control = h.editor->findChild<QObject*>(QString::fromLatin1(row.name));
                QVERIFY2(enabled(control) == expected, qPrintable(QStringLiteral("%1 %2").arg(row.name, when)));
            }
        };
        check(false, false, false, "at start");
        open(h, QStringLiteral("plain.jpg"), test::plainJpeg());
        check(true, false, false, "with a plain picture");
        open(h, QStringLiteral("gps.jpg"), photoWithPosition());
        check(true, true, true, "with a GPS photo");
        // A file that does not load leaves the picture and its commands; the EXIF commands
        // follow the file last read, which had none.
        open(h, QStringLiteral("broken.jpg"), Bytes{0xFF, 0xD8, 0xFF});
        check(true, false, false, "after a broken file");
    }
};

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"

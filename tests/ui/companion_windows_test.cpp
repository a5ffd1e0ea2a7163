// The program's windows as main() makes them: each dialog opened while the batch window is up
// comes up in front of it, active and modal, and the batch window answers again afterwards;
// closing the editor ends every companion window first.
#include "app/program_windows.h"
#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "support/scripted_prompts.h"
#include "ui/common/prompts.h"
#include "ui/about/about_box.h"
#include "ui/batch/batch_window.h"
#include "ui/batch/directory_window.h"
#include "ui/batch/effect_window.h"
#include "ui/copyright/copyright_window.h"
#include "ui/main/input_info_window.h"
#include "ui/main/main_window.h"
#include "ui/options/options_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace vistrel;

namespace {

// Whether the window system keeps `dialog` above `window`: it is a transient of that window
// (directly or through its own parents), or it stays on top as that window does.
bool stacksAbove(const QWidget* dialog, const QWidget* window) {
    if (dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return true;
    for (const QWindow* parent = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
         parent; parent = parent->transientParent())
        if (parent == window->windowHandle())
            return true;
    return false;
}

} // namespace

class CompanionWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        program_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        paths::setProgramFolder(program_->path());
        // No start-up question in the way.
        SettingsStore().write(keys::sendto, true);
    }
    void cleanup() {
        paths::setProgramFolder(QString());
        program_.reset();
        config_.reset();
    }

    void dialogsOpenInFrontOfTheBatchWindow_data() {
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<bool>("fromBatch");
        QTest::addColumn<QString>("control");
        QTest::newRow("select dirs") << "TForm7" << true << "sBitBtn1";
        QTest::newRow("add effect") << "TForm8" << true << "sBitBtn3";
        QTest::newRow("copyright setup") << "Form5" << true << "sSpeedButton1";
        QTest::newRow("options from the editor") << "TForm3" << false << "Options1";
    }
    void dialogsOpenInFrontOfTheBatchWindow() {
        QFETCH(QString, dialogName);
        QFETCH(bool, fromBatch);
        QFETCH(QString, control);
        test::ScriptedPrompts prompts;
        ProgramWindows windows;
        TForm1& editor = windows.editor();
        TForm2& batch = windows.batch();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.sSpeedButton5Click(); // "Multi compress" shows the batch window
        QVERIFY(QTest::qWaitForWindowActive(&batch));
        // "Setup" is enabled by "Add copyright".
        auto* addCopyright = batch.findChild<QCheckBox*>(QStringLiteral("sCheckBox2"));
        QVERIFY(addCopyright);
        if (!addCopyright->isChecked())
            QTest::mouseClick(addCopyright, Qt::LeftButton, {}, QPoint(4, addCopyright->height() / 2));
        QVERIFY(addCopyright->isChecked());

        QDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == dialogName)
                dialog = qobject_cast<QDialog*>(window);
        QVERIFY(dialog);
        QWidget* const owner = dialog->parentWidget();

        bool checked = false;
        QTimer::singleShot(0, [&] {
            QTRY_COMPARE(QApplication::activeModalWidget(), dialog);
            QVERIFY(dialog->isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            QVERIFY(stacksAbove(dialog, &batch));
            checked = true;
            dialog->reject();
        });
        if (fromBatch) {
            auto* button = batch.findChild<QAbstractButton*>(control);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            auto* item = editor.findChild<QAction*>(control);
            QVERIFY(item && item->isEnabled());
            item->trigger();
        }
        QVERIFY(checked);
        QVERIFY(!dialog->isVisible());
        // A dialog shared by several windows goes back to the window that owns it.
        QCOMPARE(dialog->parentWidget(), owner);

        // The batch window answers clicks again.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        auto* openExport = batch.findChild<QCheckBox*>(QStringLiteral("sCheckBox4"));
        QVERIFY(openExport);
        const bool before = openExport->isChecked();
        QTest::mouseClick(openExport, Qt::LeftButton, {}, QPoint(4, openExport->height() / 2));
        QCOMPARE(openExport->isChecked(), !before);
    }

    // The program's own message boxes (not the scripted ones of the other tests) come up in
    // front of the batch window too.
    void messageBoxesFromTheEditorOpenInFrontOfTheBatchWindow() {
        ProgramWindows windows;
        TForm1& editor = windows.editor();
        TForm2& batch = windows.batch();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.sSpeedButton5Click();
        QVERIFY(QTest::qWaitForWindowActive(&batch));
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box->isVisible());
            QVERIFY(stacksAbove(box, &batch));
            checked = true;
            qobject_cast<QDialog*>(box)->done(0);
        });
        prompts().error(&editor, QStringLiteral("a message"));
        QVERIFY(checked);
    }

    // Each window has one owner: the editor's end takes every companion window with it, and
    // the companions end before the settings store they write to.
    void closingTheEditorEndsEveryCompanionWindow() {
        test::ScriptedPrompts prompts;
        QList<QPointer<QWidget>> companions;
        {
            ProgramWindows windows;
            for (QWidget* window : {static_cast<QWidget*>(&windows.batch()), static_cast<QWidget*>(&windows.options()),
                                    static_cast<QWidget*>(&windows.about()), static_cast<QWidget*>(&windows.copyright()),
                                    static_cast<QWidget*>(&windows.inputInfo()),
                                    static_cast<QWidget*>(&windows.directories()),
                                    static_cast<QWidget*>(&windows.effects())})
                companions << window;
            QCOMPARE(windows.directories().parentWidget(), &windows.batch());
            QCOMPARE(windows.effects().parentWidget(), &windows.batch());
            QCOMPARE(windows.batch().parentWidget(), &windows.editor());
        }
        for (const QPointer<QWidget>& window : companions)
            QVERIFY(window.isNull());
    }

private:
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> program_;
};

QTEST_MAIN(CompanionWindowsTest)
#include "companion_windows_test.moc"

// The copyright setup window: what it loads when shown, what Ok and Cancel store, the font
// record written by "Font", the preview and the "©" button.
#include "ui/copyright/copyright_texts.h"
#include "ui/copyright/copyright_window.h"

#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "imaging/contrast_colour.h"
#include "imaging/font_record.h"
#include "support/scripted_prompts.h"
#include "ui/common/control_registry.h"
#include "ui/common/stamp_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace vistrel;

namespace vistrel {
// Failure output for QCOMPARE on fonts.
char* toString(const StampFont& font) {
    // QCOMPARE finds this overload through the namespace of its argument, so it has to stand in
    // `vistrel`. QTest::toString allocates the text and the test framework frees it.
    return QTest::toString(fontRecordValue(font));
}
} // namespace vistrel

// One settings store serves the whole class and is emptied before each test, while the program
// folder with the font record is new for each test. A test first writes the record and the
// settings, then makes and shows the window, and then compares three things kept apart here: the
// dialog font, the preview font and the stored values.
class CopyrightWindowTest : public QObject {
    Q_OBJECT

private:
    // Declared before the store, so it is destroyed after it and the folder outlives the store
    // that uses it.
    QTemporaryDir config_;
    std::unique_ptr<QTemporaryDir> programFolder_;
    // A pointer because the store may be made only after `initTestCase` has set the configuration
    // folder, which is later than the construction of this object.
    std::unique_ptr<SettingsStore> settings_;

    // Worked out on each call because `init` changes the program folder for each test.
    QString recordFile() const {
        return programFolder_->filePath(QString::fromLatin1(paths::kFontRecordFile));
    }
    // The value holds face, character set, colour, size in points and style, separated by commas:
    // "DejaVu Sans,238,255,10,1" is read as red (255), 10 points, bold (1). Opening for writing
    // replaces an earlier record, and the file is closed on return, so a window made afterwards
    // reads it whole.
    void writeRecord(const QByteArray& value) {
        QFile file(recordFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[font]\nFont=" + value + "\n");
    }
    // Returns a usable pointer or ends the whole test program, so callers need no null check. A
    // control with the right name but another class than `T` counts as not found.
    template <typename T> static T* child(TForm5& window, const char* name) {
        T* widget = window.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    // Sends a real mouse press and release, so the window's own click handling runs, unlike with
    // `setChecked` or `setText`. It serves tool buttons, check boxes and radio buttons, but not
    // the preview panel, which is a label.
    static void click(TForm5& window, const char* name) {
        QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        settings_ = std::make_unique<SettingsStore>();
    }

    // Runs before each test: no stored settings and no font record, so a test that writes neither
    // sees the defaults. The program folder must be set before a window is made, because the
    // window takes the path of its record from it.
    void init() {
        settings_->deleteAll();
        programFolder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(programFolder_->isValid());
        paths::setProgramFolder(programFolder_->path());
    }

    // Runs after a failed test too, so a folder set by one test, such as the one that does not
    // exist, does not reach the next.
    void cleanup() { paths::setProgramFolder(QString()); }

    void controlsAreRecordedWithTheirCaptionsInOrder() {
        TForm5 window(*settings_);
        QCOMPARE(window.windowTitle(), text(copyright_texts::kCaption));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.fontRecordFile(), recordFile());
        using namespace copyright_texts;
        // Name, caption (nullptr: the control has none) and the group it sits in.
        struct Expected {
            const char* name;
            // Null and "" differ: sEdit1 has no caption at all, while Panel1 has one that is still
            // empty because the window has not been shown and so has loaded no text.
            const char* caption;
            const char* group;
        };
        const Expected expected[] = {
            {"Form5", kCaption, nullptr}, // the window itself: its title
            {"sGroupBox1", kFontGroup, nullptr},
            {"sSpeedButton1", kFontButton, "sGroupBox1"},
            {"sSpeedButton3", kColourButton, "sGroupBox1"},
            {"sGroupBox4", kPreviewGroup, nullptr},
            {"Panel1", "", "sGroupBox4"},
            {"sCheckBox1", kAutoColour, nullptr},
            {"sGroupBox3", kTextGroup, nullptr},
            {"sEdit1", nullptr, "sGroupBox3"},
            {"sSpeedButton2", kCopyrightSign, "sGroupBox3"},
            {"sGroupBox2", kPositionGroup, nullptr},
            {"sRadioButton1", kUpLeft, "sGroupBox2"},
            {"sRadioButton2", kDownLeft, "sGroupBox2"},
            {"sSpeedButton11", kOk, nullptr},
            {"sSpeedButton10", kCancel, nullptr},
        };
        const std::vector<ControlRecord> records =
            registeredControls(QString::fromLatin1(window_tags::kCopyright));
        // Stops the test on a different count before the loop indexes `expected`.
        QCOMPARE(int(records.size()), int(std::size(expected)));
        for (size_t i = 0; i < records.size(); ++i) {
            const Expected& e = expected[i];
            QCOMPARE(records[i].name, QLatin1String(e.name));
            QCOMPARE(hasCaption(records[i].control), e.caption != nullptr);
            QCOMPARE(captionOf(records[i].control), e.caption ? text(e.caption) : QString());
            auto* widget = qobject_cast<QWidget*>(records[i].control.data());
            QVERIFY(widget);
            // The window's own record has no group either, and comparing its parent with the
            // window itself would fail.
            if (widget == &window)
                continue;
            QCOMPARE(widget->parentWidget(), e.group ? child<QWidget>(window, e.group) : &window);
        }
        QCOMPARE(text(copyright_texts::kCopyrightSign), QString(QChar(0x00A9)));
        // The hand cursor marks the panel as clickable: a click on it opens the colour dialog.
        QCOMPARE(child<QLabel>(window, "Panel1")->cursor().shape(), Qt::PointingHandCursor);
    }

    // Every control gets at least the room it asks for, at the system's font size and with a
    // large preview font; the window never shrinks below its design size.
    void windowAndPreviewAreSizedForTheirContent() {
        // The application font is shared by the whole process, so it is kept here and put back
        // after the loops.
        const QFont systemFont = QApplication::font();
        // Returns a description of the first control that is cut or lies outside the window, or an
        // empty string when all fit. Comparing the result with an empty string makes the failure
        // output name the control and its sizes.
        auto fits = [](TForm5& window) {
            for (QWidget* widget : window.findChildren<QWidget*>()) {
                // Unnamed widgets are skipped, as they include helpers that Qt makes itself.
                // `isVisibleTo` asks whether the control shows when its window does, so a
                // deliberately hidden control does not count as cut.
                if (widget->objectName().isEmpty() || !widget->isVisibleTo(&window))
                    continue;
                // A widget that asks for no minimum reports -1 by -1, which any size satisfies.
                const QSize need = widget->minimumSizeHint();
                if (widget->width() < need.width() || widget->height() < need.height())
                    return widget->objectName() + QStringLiteral(" cut: %1x%2 for %3x%4 in %5x%6")
                                                      .arg(widget->width())
                                                      .arg(widget->height())
                                                      .arg(need.width())
                                                      .arg(need.height())
                                                      .arg(window.width())
                                                      .arg(window.height());
                // Controls inside groups have positions relative to their group, so they are
                // mapped to the window before the comparison.
                if (!window.rect().contains(QRect(widget->mapTo(&window, QPoint()), widget->size())))
                    return widget->objectName() + QStringLiteral(" outside");
            }
            return QString();
        };
        for (const int systemPoints : {9, 16}) {
            QFont font = systemFont;
            font.setPointSize(systemPoints);
            QApplication::setFont(font);
            writeRecord("DejaVu Sans,0,0,8,0");
            for (const int previewPoints : {8, 24, 40}) {
                settings_->write(keys::fsize, previewPoints);
                // Made after the application font and "fsize" are set, since both determine how
                // much room it needs. The two loops give six combinations.
                TForm5 window(*settings_);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QCOMPARE(window.minimumSize(), window.maximumSize());
                QVERIFY(window.width() >= 220 && window.height() >= 258);
                QCOMPARE(fits(window), QString());
                // The preview panel is at least a line of the preview font high.
                QLabel* panel = child<QLabel>(window, "Panel1");
                QCOMPARE(panel->font().pointSize(), previewPoints);
                // The contents rectangle leaves out the panel's frame, so it is the space in which
                // the text is really drawn.
                QVERIFY2(panel->contentsRect().height() >= QFontMetrics(panel->font()).height(),
                         qPrintable(
                             QStringLiteral("%1 pt preview at %2 pt").arg(previewPoints).arg(systemPoints)));
                // The whole text fits beside the title bar's icon and button.
                QFont title = QApplication::font();
                title.setBold(true);
                // The icon and the button are each counted as a square one title line high: with a
                // line of 20 pixels the window must be at least 40 pixels wider than its title.
                QVERIFY(window.width() >= QFontMetrics(title).horizontalAdvance(window.windowTitle()) +
                                              2 * QFontMetrics(title).height());
                window.hide();
            }
        }
        QApplication::setFont(systemFont);
        // At the design font the window keeps its design size.
        settings_->write(keys::fsize, 8);
        TForm5 window(*settings_);
        window.show();
        QCOMPARE(fits(window), QString());
    }

    void colourButtonSetsTheFontColourAndWritesTheRecord() {
        test::ScriptedPrompts prompts;
        writeRecord("DejaVu Sans,238,255,10,1");
        // One answer for each colour dialog, in order: a colour, a cancelled dialog, then green. A
        // further dialog in this test would need a further answer.
        prompts.colourAnswers = {QColor(0, 128, 255), std::nullopt, QColor(Qt::green)};
        TForm5 window(*settings_);
        window.show();
        click(window, "sSpeedButton3");
        QCOMPARE(prompts.count("colour"), 1);
        // 0x00BBGGRR: only the colour field of the record changes.
        const std::int32_t chosen = colourOfRgb(Rgb{0, 128, 255});
        // Red 0, green 128 and blue 255 give 0xFF8000, which is 16744448. Face, character set,
        // size and style are still those of the record.
        QCOMPARE(window.dialogFont(), (StampFont{"DejaVu Sans", 238, chosen, 10, kStyleBold}));
        QCOMPARE(window.previewFont().colour, chosen);
        // The style sheet takes the usual red-green-blue order, so the same colour appears there
        // as "#0080ff".
        QVERIFY(child<QLabel>(window, "Panel1")->styleSheet().contains(QColor(0, 128, 255).name()));
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Sans,238,%1,10,1").arg(chosen));

        // Cancelled: nothing changes.
        click(window, "sSpeedButton3");
        QCOMPARE(prompts.count("colour"), 2);
        QCOMPARE(window.dialogFont().colour, chosen);
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Sans,238,%1,10,1").arg(chosen));

        // With the automatic contrast colour the preview keeps the contrast colour; Ok stores the
        // chosen colour as "fcolor".
        click(window, "sCheckBox1");
        // Remembered and not calculated: the point is that the next colour choice leaves it as it
        // is.
        const std::int32_t contrast = window.previewFont().colour;
        click(window, "sSpeedButton3");
        QCOMPARE(window.dialogFont().colour, colourOfRgb(Rgb{0, 255, 0}));
        QCOMPARE(window.previewFont().colour, contrast);
        click(window, "sSpeedButton11");
        // Ok stores the dialog font's colour and not the contrast colour on show in the preview,
        // so the automatic colour does not overwrite the user's choice.
        QCOMPARE(settings_->read(keys::fcolor), colourOfRgb(Rgb{0, 255, 0}));
        QCOMPARE(readFontRecordValue(recordFile()),
                 QStringLiteral("DejaVu Sans,238,%1,10,1").arg(colourOfRgb(Rgb{0, 255, 0})));
    }

    void showLoadsTextPositionAndPreviewFont() {
        writeRecord("DejaVu Serif,0,255,14,1");
        settings_->write(keys::cptext, QStringLiteral("Hello"));
        settings_->write(keys::cpos, 2);
        TForm5 window(*settings_);
        window.show();
        QCOMPARE(child<QLineEdit>(window, "sEdit1")->text(), QStringLiteral("Hello"));
        QCOMPARE(child<QLabel>(window, "Panel1")->text(), QStringLiteral("Hello"));
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "sCheckBox1")->isChecked());
        // The dialog font is the record; the preview then takes "fname" (empty: face stays),
        // "fcolor" (0) and "fsize" (8).
        QCOMPARE(window.dialogFont(), (StampFont{"DejaVu Serif", 0, 255, 14, kStyleBold}));
        // Character set and bold come from the record, since the settings used here have no
        // counterpart for them. Colour and size come from the settings, so the record's red and 14
        // points do not reach the preview.
        QCOMPARE(window.previewFont(), (StampFont{"DejaVu Serif", 0, 0, 8, kStyleBold}));
        QCOMPARE(child<QLabel>(window, "Panel1")->font().family(), QStringLiteral("DejaVu Serif"));
        window.hide();

        // The window object stays the same: new settings take effect at the next `show`, not when
        // they are written. The deletion also removes "cptext", so the default text returns.
        settings_->deleteAll();
        settings_->write(keys::fname, QStringLiteral("DejaVu Sans"));
        settings_->write(keys::fsize, 20);
        settings_->write(keys::fcolor, 0x00FF00);
        window.show();
        QCOMPARE(child<QLineEdit>(window, "sEdit1")->text(), text(keys::kDefaultCopyrightText));
        QCOMPARE(window.previewFont(), (StampFont{"DejaVu Sans", 0, 0x00FF00, 20, kStyleBold}));
        QCOMPARE(window.dialogFont(), (StampFont{"DejaVu Serif", 0, 255, 14, kStyleBold}));
        QCOMPARE(child<QLabel>(window, "Panel1")->font().pointSize(), 20);
    }

    // Position 1 is the first radio button and 2 the second. With any other value, here 3, loading
    // changes neither button, so what is selected depends on what was selected before.
    void positionOtherThanOneOrTwoLeavesTheRadioButtons() {
        settings_->write(keys::cpos, 3);
        TForm5 window(*settings_);
        window.show();
        QVERIFY(!child<QRadioButton>(window, "sRadioButton1")->isChecked());
        QVERIFY(!child<QRadioButton>(window, "sRadioButton2")->isChecked());
        // Ok with neither selected leaves "cpos" as it was.
        click(window, "sSpeedButton11");
        // Ok writes a position just when a button is selected, so a value the window cannot show
        // survives it.
        QCOMPARE(settings_->read(keys::cpos, 0), 3);

        settings_->write(keys::cpos, 2);
        window.show();
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        window.hide();
        settings_->write(keys::cpos, 3);
        window.show();
        // The same stored 3 now leaves the second button selected, left over from the previous
        // `show`: an unknown position does not clear the choice.
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        QVERIFY(!child<QRadioButton>(window, "sRadioButton1")->isChecked());
        settings_->write(keys::cpos, 1);
        window.hide();
        window.show();
        QVERIFY(child<QRadioButton>(window, "sRadioButton1")->isChecked());
    }

    // Loading "autocolor" changes the preview colour through the box's change and not through its
    // state. The three shows below cover a box that becomes checked, one that stays checked and
    // one that becomes cleared.
    void autoColourRunsItsClickOnlyWhenShowChangesTheBox() {
        writeRecord("DejaVu Sans,0,255,10,0");
        settings_->write(keys::autocolor, true);
        TForm5 window(*settings_);
        window.show();
        QCheckBox* box = child<QCheckBox>(window, "sCheckBox1");
        QVERIFY(box->isChecked());
        // The box changed: the preview shows the contrast of the white panel.
        QCOMPARE(window.previewFont().colour, colourOfRgb(Rgb{127, 127, 127}));
        window.hide();
        // Unchanged box: the preview keeps "fcolor".
        settings_->write(keys::fcolor, 0x00FF00);
        window.show();
        // The box was checked already, so loading the same value triggers nothing and the green of
        // "fcolor" stays, although the automatic colour is on.
        QCOMPARE(window.previewFont().colour, 0x00FF00);
        window.hide();
        // Cleared: the preview takes the font dialog's colour (the record's red).
        settings_->write(keys::autocolor, false);
        window.show();
        QVERIFY(!box->isChecked());
        // Clearing the box brings in the dialog font's colour, 255, and not the green that is
        // still stored as "fcolor".
        QCOMPARE(window.previewFont().colour, 255);
    }

    void previewBackgroundComesFromTheColourDialogAndFeedsTheContrast() {
        test::ScriptedPrompts prompts;
        prompts.colourAnswers = {QColor(Qt::black), std::nullopt};
        TForm5 window(*settings_);
        window.show();
        QLabel* panel = child<QLabel>(window, "Panel1");
        // Clicked directly because the `click` helper takes buttons only.
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(prompts.count("colour"), 1);
        QCOMPARE(window.previewBackground(), QColor(Qt::black));
        QVERIFY(panel->styleSheet().contains(QColor(Qt::black).name()));

        click(window, "sCheckBox1");
        // A black panel gives the grey 128, 128, 128, where the white one in the test above gives
        // 127, 127, 127. The contrast therefore follows the chosen background.
        QCOMPARE(window.previewFont().colour, colourOfRgb(Rgb{128, 128, 128}));

        // A cancelled colour dialog keeps the background; nothing is stored either way.
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(prompts.count("colour"), 2);
        QCOMPARE(window.previewBackground(), QColor(Qt::black));
        // The box was clicked but Ok was not, so the key is still absent after the deletion in
        // `init`.
        QVERIFY(!settings_->contains(keys::autocolor.name));

        // Cleared: back to the font dialog's colour (the default window text).
        click(window, "sCheckBox1");
        // No font record was written in this test, so the dialog font still has its default
        // colour.
        QCOMPARE(window.previewFont().colour, kWindowTextColour);
    }

    void textEditsReachThePreviewAndTheCopyrightSignIsAppended() {
        TForm5 window(*settings_);
        window.show();
        QLineEdit* edit = child<QLineEdit>(window, "sEdit1");
        QCOMPARE(edit->text(), QStringLiteral("By Ostrik"));
        click(window, "sSpeedButton2");
        QCOMPARE(edit->text(), QStringLiteral("By Ostrik") + QChar(0x00A9));
        QCOMPARE(child<QLabel>(window, "Panel1")->text(), edit->text());
        edit->clear();
        // Typed key by key, so each change passes through the line edit's own signals on its way
        // to the preview.
        QTest::keyClicks(edit, QStringLiteral("<b>x</b>"));
        QCOMPARE(child<QLabel>(window, "Panel1")->text(), QStringLiteral("<b>x</b>"));
        // With its default format a label would take this text for markup and show a bold x; plain
        // text shows the tags as typed.
        QCOMPARE(child<QLabel>(window, "Panel1")->textFormat(), Qt::PlainText);
    }

    void fontButtonWritesTheRecordAndCancelKeepsTheOldSettings() {
        test::ScriptedPrompts prompts;
        writeRecord("DejaVu Sans,238,255,10,0");
        settings_->write(keys::cptext, QStringLiteral("Old"));
        settings_->write(keys::cpos, 2);
        settings_->write(keys::autocolor, false);
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(16);
        chosen.setItalic(true);
        // There is one answer for two font dialogs: the first returns this font and the second,
        // near the end, counts as cancelled.
        prompts.fontAnswers = {chosen};
        TForm5 window(*settings_);
        window.show();
        child<QLineEdit>(window, "sEdit1")->setText(QStringLiteral("New"));
        child<QRadioButton>(window, "sRadioButton1")->setChecked(true);
        // Turns the automatic colour on before the font is chosen. The preview must still equal
        // the dialog font afterwards, colour 255 included, so the font button replaces the
        // contrast colour.
        click(window, "sCheckBox1");
        click(window, "sSpeedButton1");
        QCOMPARE(prompts.count("font"), 1);
        // The chosen font keeps the dialog font's colour and character set.
        const StampFont expected{"DejaVu Serif", 238, 255, 16, kStyleItalic};
        QCOMPARE(window.dialogFont(), expected);
        QCOMPARE(window.previewFont(), expected);
        // The last field is the style: 2 is italic, where the earlier records have 1 for bold.
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Serif,238,255,16,2"));

        click(window, "sSpeedButton10");
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        // The fallbacks passed to `read` differ from the expected values, so a key that had been
        // deleted would fail the check too.
        QCOMPARE(settings_->read(keys::cptext, QString()), QStringLiteral("Old"));
        QCOMPARE(settings_->read(keys::cpos, 0), 2);
        QCOMPARE(settings_->read(keys::autocolor, true), false);
        QVERIFY(!settings_->contains(keys::fname.name));
        // Cancel drops the edits to the settings but does not undo the record, which the font
        // button wrote at once.
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Serif,238,255,16,2"));

        // A cancelled font dialog still writes the dialog font as the record.
        QFile::remove(recordFile());
        window.show();
        click(window, "sSpeedButton1");
        QCOMPARE(prompts.count("font"), 2);
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Serif,238,255,16,2"));
    }

    void okStoresTextPositionDialogFontAndAutoColour() {
        test::ScriptedPrompts prompts;
        writeRecord("DejaVu Sans,0,65280,12,4");
        // Face and size for the preview alone. Ok must replace them with the dialog font's "DejaVu
        // Sans" and 12, so "Preview Only" and 30 must not survive.
        settings_->write(keys::fname, QStringLiteral("Preview Only"));
        settings_->write(keys::fsize, 30);
        TForm5 window(*settings_);
        window.show();
        child<QLineEdit>(window, "sEdit1")->setText(QStringLiteral("(c) Me"));
        click(window, "sRadioButton2");
        click(window, "sCheckBox1");
        click(window, "sSpeedButton11");
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(settings_->read(keys::cptext, QString()), QStringLiteral("(c) Me"));
        QCOMPARE(settings_->read(keys::cpos, 0), 2);
        QCOMPARE(settings_->read(keys::fname, QString()), QStringLiteral("DejaVu Sans"));
        QCOMPARE(settings_->read(keys::fsize, 0), 12);
        // 65280 is 0x00FF00, the green of the record. The automatic colour is on, and still the
        // dialog font's colour is stored.
        QCOMPARE(settings_->read(keys::fcolor, 0), 65280);
        QCOMPARE(settings_->read(keys::autocolor, false), true);
        // The whole path from edit to Ok shows no dialog and no message.
        QCOMPARE(prompts.shown.size(), 0);
    }

    void unwritableFontRecordIsReported() {
        test::ScriptedPrompts prompts;
        // The folder does not exist, so the record cannot be created in it. It is set before the
        // window is made, so the window's record path points there.
        paths::setProgramFolder(programFolder_->filePath(QStringLiteral("missing")));
        TForm5 window(*settings_);
        window.show();
        // No font answer is scripted, so the dialog counts as cancelled. The record is written
        // even then, which is how the failure is reached.
        click(window, "sSpeedButton1");
        QCOMPARE(prompts.messages("error"),
                 QStringList{QStringLiteral("Unable to write to ") + window.fontRecordFile()});
        // The failed write is reported, but the window stays open and the user can go on.
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(CopyrightWindowTest)
#include "copyright_window_test.moc"

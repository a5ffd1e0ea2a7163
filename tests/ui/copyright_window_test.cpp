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
    return QTest::toString(fontRecordValue(font));
}
} // namespace vistrel

class CopyrightWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    std::unique_ptr<QTemporaryDir> programFolder_;
    std::unique_ptr<SettingsStore> settings_;

    QString recordFile() const {
        return programFolder_->filePath(QString::fromLatin1(paths::kFontRecordFile));
    }
    void writeRecord(const QByteArray& value) {
        QFile file(recordFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[font]\nFont=" + value + "\n");
    }
    template <typename T> static T* child(TForm5& window, const char* name) {
        T* widget = window.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    static void click(TForm5& window, const char* name) {
        QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        settings_ = std::make_unique<SettingsStore>();
    }

    void init() {
        settings_->deleteAll();
        programFolder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(programFolder_->isValid());
        paths::setProgramFolder(programFolder_->path());
    }

    void cleanup() { paths::setProgramFolder(QString()); }

    void controlsCarryTheirNamesAndCaptions() {
        TForm5 window(*settings_);
        QCOMPARE(window.windowTitle(), text(copyright_texts::kCaption));
        QCOMPARE(window.size(), QSize(220, 258));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.fontRecordFile(), recordFile());
        const std::pair<const char*, const char*> groups[] = {
            {"sGroupBox1", copyright_texts::kFontGroup},
            {"sGroupBox4", copyright_texts::kPreviewGroup},
            {"sGroupBox3", copyright_texts::kTextGroup},
            {"sGroupBox2", copyright_texts::kPositionGroup}};
        for (const auto& [name, caption] : groups)
            QCOMPARE(child<QGroupBox>(window, name)->title(), text(caption));
        const std::pair<const char*, const char*> buttons[] = {
            {"sSpeedButton1", copyright_texts::kFontButton},    {"sCheckBox1", copyright_texts::kAutoColour},
            {"sSpeedButton2", copyright_texts::kCopyrightSign}, {"sRadioButton1", copyright_texts::kUpLeft},
            {"sRadioButton2", copyright_texts::kDownLeft},      {"sSpeedButton11", copyright_texts::kOk},
            {"sSpeedButton10", copyright_texts::kCancel}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(child<QAbstractButton>(window, name)->text(), text(caption));
        QCOMPARE(text(copyright_texts::kCopyrightSign), QString(QChar(0x00A9)));
        QLabel* panel = child<QLabel>(window, "Panel1");
        QCOMPARE(panel->parentWidget(), child<QGroupBox>(window, "sGroupBox4"));
        QCOMPARE(panel->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(child<QLineEdit>(window, "sEdit1")->parentWidget(), child<QGroupBox>(window, "sGroupBox3"));
        QCOMPARE(child<QToolButton>(window, "sSpeedButton1")->parentWidget(),
                 child<QGroupBox>(window, "sGroupBox1"));
    }

    void showLoadsTextPositionAndPreviewFont() {
        writeRecord("DejaVu Serif,0,255,14,1");
        settings_->writeText(keys::cptext, QStringLiteral("Hello"));
        settings_->writeInt(keys::cpos, 2);
        TForm5 window(*settings_);
        window.show();
        QCOMPARE(child<QLineEdit>(window, "sEdit1")->text(), QStringLiteral("Hello"));
        QCOMPARE(child<QLabel>(window, "Panel1")->text(), QStringLiteral("Hello"));
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "sCheckBox1")->isChecked());
        // The dialog font is the record; the preview then takes "fname" (empty: face stays),
        // "fcolor" (0) and "fsize" (8).
        QCOMPARE(window.dialogFont(), (StampFont{"DejaVu Serif", 0, 255, 14, kStyleBold}));
        QCOMPARE(window.previewFont(), (StampFont{"DejaVu Serif", 0, 0, 8, kStyleBold}));
        QCOMPARE(child<QLabel>(window, "Panel1")->font().family(), QStringLiteral("DejaVu Serif"));
        window.hide();

        settings_->deleteAll();
        settings_->writeText(keys::fname, QStringLiteral("DejaVu Sans"));
        settings_->writeInt(keys::fsize, 20);
        settings_->writeInt(keys::fcolor, 0x00FF00);
        window.show();
        QCOMPARE(child<QLineEdit>(window, "sEdit1")->text(), text(keys::kDefaultCopyrightText));
        QCOMPARE(window.previewFont(), (StampFont{"DejaVu Sans", 0, 0x00FF00, 20, kStyleBold}));
        QCOMPARE(window.dialogFont(), (StampFont{"DejaVu Serif", 0, 255, 14, kStyleBold}));
        QCOMPARE(child<QLabel>(window, "Panel1")->font().pointSize(), 20);
    }

    void positionOtherThanOneOrTwoLeavesTheRadioButtons() {
        settings_->writeInt(keys::cpos, 3);
        TForm5 window(*settings_);
        window.show();
        QVERIFY(!child<QRadioButton>(window, "sRadioButton1")->isChecked());
        QVERIFY(!child<QRadioButton>(window, "sRadioButton2")->isChecked());
        // Ok with neither selected leaves "cpos" as it was.
        click(window, "sSpeedButton11");
        QCOMPARE(settings_->readInt(keys::cpos, 0), 3);

        settings_->writeInt(keys::cpos, 2);
        window.show();
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        window.hide();
        settings_->writeInt(keys::cpos, 3);
        window.show();
        QVERIFY(child<QRadioButton>(window, "sRadioButton2")->isChecked());
        QVERIFY(!child<QRadioButton>(window, "sRadioButton1")->isChecked());
        settings_->writeInt(keys::cpos, 1);
        window.hide();
        window.show();
        QVERIFY(child<QRadioButton>(window, "sRadioButton1")->isChecked());
    }

    void autoColourRunsItsClickOnlyWhenShowChangesTheBox() {
        writeRecord("DejaVu Sans,0,255,10,0");
        settings_->writeBool(keys::autocolor, true);
        TForm5 window(*settings_);
        window.show();
        QCheckBox* box = child<QCheckBox>(window, "sCheckBox1");
        QVERIFY(box->isChecked());
        // The box changed: the preview shows the contrast of the white panel.
        QCOMPARE(window.previewFont().colour, colourOfRgb(Rgb{127, 127, 127}));
        window.hide();
        // Unchanged box: the preview keeps "fcolor".
        settings_->writeInt(keys::fcolor, 0x00FF00);
        window.show();
        QCOMPARE(window.previewFont().colour, 0x00FF00);
        window.hide();
        // Cleared: the preview takes the font dialog's colour (the record's red).
        settings_->writeBool(keys::autocolor, false);
        window.show();
        QVERIFY(!box->isChecked());
        QCOMPARE(window.previewFont().colour, 255);
    }

    void previewBackgroundComesFromTheColourDialogAndFeedsTheContrast() {
        test::ScriptedPrompts prompts;
        prompts.colourAnswers = {QColor(Qt::black), std::nullopt};
        TForm5 window(*settings_);
        window.show();
        QLabel* panel = child<QLabel>(window, "Panel1");
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(prompts.count("colour"), 1);
        QCOMPARE(window.previewBackground(), QColor(Qt::black));
        QVERIFY(panel->styleSheet().contains(QColor(Qt::black).name()));

        click(window, "sCheckBox1");
        QCOMPARE(window.previewFont().colour, colourOfRgb(Rgb{128, 128, 128}));

        // A cancelled colour dialog keeps the background; nothing is stored either way.
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(prompts.count("colour"), 2);
        QCOMPARE(window.previewBackground(), QColor(Qt::black));
        QVERIFY(!settings_->contains(keys::autocolor));

        // Cleared: back to the font dialog's colour (the default window text).
        click(window, "sCheckBox1");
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
        QTest::keyClicks(edit, QStringLiteral("<b>x</b>"));
        QCOMPARE(child<QLabel>(window, "Panel1")->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(child<QLabel>(window, "Panel1")->textFormat(), Qt::PlainText);
    }

    void fontButtonWritesTheRecordAndCancelKeepsTheOldSettings() {
        test::ScriptedPrompts prompts;
        writeRecord("DejaVu Sans,238,255,10,0");
        settings_->writeText(keys::cptext, QStringLiteral("Old"));
        settings_->writeInt(keys::cpos, 2);
        settings_->writeBool(keys::autocolor, false);
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(16);
        chosen.setItalic(true);
        prompts.fontAnswers = {chosen};
        TForm5 window(*settings_);
        window.show();
        child<QLineEdit>(window, "sEdit1")->setText(QStringLiteral("New"));
        child<QRadioButton>(window, "sRadioButton1")->setChecked(true);
        click(window, "sCheckBox1");
        click(window, "sSpeedButton1");
        QCOMPARE(prompts.count("font"), 1);
        // The chosen font keeps the dialog font's colour and character set.
        const StampFont expected{"DejaVu Serif", 238, 255, 16, kStyleItalic};
        QCOMPARE(window.dialogFont(), expected);
        QCOMPARE(window.previewFont(), expected);
        QCOMPARE(readFontRecordValue(recordFile()), QStringLiteral("DejaVu Serif,238,255,16,2"));

        click(window, "sSpeedButton10");
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(settings_->readText(keys::cptext, QString()), QStringLiteral("Old"));
        QCOMPARE(settings_->readInt(keys::cpos, 0), 2);
        QCOMPARE(settings_->readBool(keys::autocolor, true), false);
        QVERIFY(!settings_->contains(keys::fname));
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
        settings_->writeText(keys::fname, QStringLiteral("Preview Only"));
        settings_->writeInt(keys::fsize, 30);
        TForm5 window(*settings_);
        window.show();
        child<QLineEdit>(window, "sEdit1")->setText(QStringLiteral("(c) Me"));
        click(window, "sRadioButton2");
        click(window, "sCheckBox1");
        click(window, "sSpeedButton11");
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(settings_->readText(keys::cptext, QString()), QStringLiteral("(c) Me"));
        QCOMPARE(settings_->readInt(keys::cpos, 0), 2);
        QCOMPARE(settings_->readText(keys::fname, QString()), QStringLiteral("DejaVu Sans"));
        QCOMPARE(settings_->readInt(keys::fsize, 0), 12);
        QCOMPARE(settings_->readInt(keys::fcolor, 0), 65280);
        QCOMPARE(settings_->readBool(keys::autocolor, false), true);
        QCOMPARE(prompts.shown.size(), 0);
    }

    void unwritableFontRecordIsReported() {
        test::ScriptedPrompts prompts;
        paths::setProgramFolder(programFolder_->filePath(QStringLiteral("missing")));
        TForm5 window(*settings_);
        window.show();
        click(window, "sSpeedButton1");
        QCOMPARE(prompts.messages("error"),
                 QStringList{QStringLiteral("Unable to write to ") + window.fontRecordFile()});
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(CopyrightWindowTest)
#include "copyright_window_test.moc"

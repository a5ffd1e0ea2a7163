// The language texts applied to the four windows, the Language menu, the template, the options
// window, and the shipped language files.
#include "support/editor_harness.h"

#include "core/export_folder.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "i18n/cp1250.h"
#include "i18n/language_file.h"
#include "picture_makers.h"
#include "ui/about/about_box.h"
#include "ui/common/control_registry.h"
#include "ui/common/language_texts.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/copyright/copyright_window.h"
#include "ui/main/main_window_texts.h"
#include "ui/options/options_texts.h"
#include "ui/options/options_window.h"

#include <QAction>
#include <QActionGroup>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <map>

using namespace vistrel;

namespace {

// Turns a literal into a QString as UTF-8. The Czech texts need it: read as Latin-1, each accented
// letter would become two wrong characters and no comparison would match.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The four windows with the scripted prompts of the harness.
struct Windows {
    // Comes first because the constructor works through it: its folder receives the language
    // files, then create() makes the editor the other windows hang on. The raw pointers below own
    // nothing; Qt deletes the child windows with the editor.
    test::EditorHarness harness;
    TForm1* editor = nullptr;
    // The editor's children, as in the program.
    TForm3* options = nullptr;
    TForm5* copyright = nullptr;
    TAboutBox* about = nullptr;

    // Files written into the program folder's "Language" before the windows are made.
    explicit Windows(const std::map<QString, QByteArray>& languageFiles = {}, const QString& lang = {}) {
        // With no files given, no Language folder is made in the program folder. The test of the
        // shipped files depends on this, since it wants the folder beside the binaries used
        // instead.
        if (!languageFiles.empty()) {
            QDir(harness.folder()).mkdir(QStringLiteral("Language"));
            for (const auto& [name, bytes] : languageFiles)
                write(name, bytes);
        }
        // Written through a store of its own because the editor, whose store the tests use later,
        // does not exist yet. The name has to be stored before create(), so that the editor
        // already finds it while it is being built.
        if (!lang.isEmpty())
            SettingsStore().write(keys::lang, lang);
        editor = &harness.create();
        options = new TForm3(editor->settings(), editor);
        copyright = new TForm5(editor->settings(), editor);
        // The callback given to the about box returns an empty text.
        about = new TAboutBox(
            editor->version(), [] { return QString(); }, editor);
        // Runs last because it takes all five windows. Without it the tests that load a language
        // into the batch or options window through the editor would have nothing to reach.
        wireWindows({editor, harness.batch, options, about, copyright});
    }

    QString languagePath(const QString& name) const { return harness.folder() + "Language/" + name; }
    // The Language folder must already exist, as opening a file does not create its folder.
    // QVERIFY here leaves this method alone, so after a failed open the test is marked failed but
    // its caller carries on. The file is closed on return, so its bytes are complete for the next
    // reader.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(languagePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SettingsStore& settings() { return editor->settings(); }
    QMenu* languageMenu() const { return editor->findChild<QMenu*>(QStringLiteral("Language1")); }
    QAction* effectsItem() const { return editor->findChild<QAction*>(QStringLiteral("Effects1")); }
    // Looks through the options window at any depth by object name and type; a wrong name or type
    // gives null. Names repeat between windows, so searching from the editor could find another
    // window's control.
    template <typename T> T* option(const char* name) const {
        return options->findChild<T*>(QString::fromLatin1(name));
    }
};

// The tag is part of the identity: sSpeedButton1 is registered under both [F1] and [F5], and
// sPanel2 under both [F1] and [F3].
QObject* control(const char* tag, const char* name) {
    return registeredControl(QString::fromLatin1(tag), QString::fromLatin1(name));
}
// Menu captions without the mnemonic marker the menus add.
QString caption(const char* tag, const char* name) {
    // Actions and menus alone have the marker removed. A button's or label's caption is compared
    // as it stands, so an ampersand in it would show up as a difference.
    QObject* c = control(tag, name);
    const bool inMenu = qobject_cast<QAction*>(c) || qobject_cast<QMenu*>(c);
    return inMenu ? withoutMnemonic(captionOf(c)) : captionOf(c);
}
QString hint(const char* tag, const char* name) {
    return hintOf(control(tag, name));
}

// A language file in windows-1250 from UTF-8 lines, each ended by CR LF.
QByteArray languageFile(std::initializer_list<const char*> lines) {
    // The first line given becomes the credit line; after it the loader expects groups of three:
    // key, text, hint. The helper does not check this, which lets a test build a file that breaks
    // off in mid-group.
    QStringList list;
    for (const char* line : lines)
        list << u(line);
    return i18n::encodeLines(list);
}

const QByteArray kCzechSample = languageFile({
    "přeložil Ostrik",
    "[F1]sSpeedButton1",
    "[TEXT]Otevřít obrázek(y)",
    "[HINT]ěščřžýáíé",
    "[F1]File1",
    "[TEXT]Soubor",
    "[HINT]",
    "[F1]sSpeedButton4",
    "[TEXT]Efekty",
    "[HINT]",
    "[F2]GO_BUTTON",
    "[TEXT]START !",
    "[HINT]Spustit",
    "[F3]sTabSheet2",
    "[TEXT]Složky",
    "[HINT]Nastavení složek",
    "[F3]sCheckBox4",
    "[TEXT]Klasický vzhled",
    "[HINT]",
    "[F5]sSpeedButton1",
    "[TEXT]Písmo",
    "[HINT]",
});

// Run-time values that the shipped files leave alone: the version, the readouts, the last
// picture's path, the batch's file count, status and time, the credit (line 1 gives it), the
// stamp preview, the SSIM and zoom readouts.
const QStringList kRunTimeCaptions{
    "[F1]sLabel2",      "[F1]sPanel2",          "[F1]sPanel7",          "[F1]sPanel300", "[F1]sPanel3",
    "[F1]NA1",          "[F1]ResolutionPanel1", "[F1]ResolutionPanel2", "[F2]sPanel23",  "[F2]sPanel2",
    "[F2]label_status", "[F2]sLabel1",          "[F3]sPanel2",          "[F5]Panel1",    "[F1]SsimPanel",
    "[F1]ScorePanel",   "[F1]ZoomLabel"};

// Captions the same in Czech and English.
const QStringList kSameInCzech{"",     "BMP",  "PNG", "GPS", "Copyright", "Ok",
                               "Text", u("©"), "X",   "X:",  "Y:",        "..."};

// The two texts of one group with the [TEXT] and [HINT] markers taken off, so they compare
// directly with what a control shows.
struct Entry {
    QString caption;
    QString hint;
};
// Maps each key, window tag included, to its texts. A key that occurs twice keeps its last entry.
// A file that gives no lines gives an empty map, not an error, so the caller has to check for
// that.
std::map<QString, Entry> entriesOf(const QString& path) {
    const i18n::LanguageText file = i18n::readLanguageFile(path);
    std::map<QString, Entry> entries;
    // Starts at 1 to pass over the credit line and stops before an incomplete group. With 7 lines
    // the groups start at 1 and 4; with 6 lines the second would need line index 6, so it is left
    // out.
    for (qsizetype i = 1; i + 2 < file.lines.size(); i += 3)
        entries[file.lines[i]] = {i18n::entryText(file.lines[i + 1]), i18n::entryText(file.lines[i + 2])};
    return entries;
}

// The entries of a file come in threes (name, text, hint): a group out of step would shift every
// entry after it onto the wrong control.
QStringList groupsOutOfStep(const QString& path) {
    const i18n::LanguageText file = i18n::readLanguageFile(path);
    QStringList faults;
    for (qsizetype i = 1; i + 2 < file.lines.size(); i += 3)
        if (!file.lines[i].startsWith(u'[') || !file.lines[i + 1].startsWith(QLatin1String("[TEXT]")) ||
            !file.lines[i + 2].startsWith(QLatin1String("[HINT]")))
            faults << QStringLiteral("%1: the entry at line %2 (%3) is not a name, a text and a hint")
                          .arg(QFileInfo(path).fileName())
                          .arg(i + 1)
                          .arg(file.lines[i]);
    return faults;
}

} // namespace

// Each test builds its own Windows, and those that go through several cases build one for each
// case, so captions and settings changed in one case are not carried on in the same window
// objects.
class LanguageOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void loadAppliesToTheFourWindows() {
        Windows w({{"Test.ini", kCzechSample}}, "Test");
        // Loads the language whose name is in the settings: the stored "Test" leads to Test.ini.
        // The tests call it directly to apply a file again after changing the name or the file.
        w.editor->Button2Click();
        QCOMPARE(caption("[F1]", "sSpeedButton1"), u("Otevřít obrázek(y)"));
        QCOMPARE(hint("[F1]", "sSpeedButton1"), u("ěščřžýáíé"));
        QCOMPARE(caption("[F1]", "File1"), u("Soubor"));
        QCOMPARE(caption("[F2]", "GO_BUTTON"), u("START !"));
        QCOMPARE(hint("[F2]", "GO_BUTTON"), u("Spustit"));
        QCOMPARE(caption("[F3]", "sTabSheet2"), u("Složky"));
        // A tab page's hint has to appear as the tool tip of its tab, so this asks the tab widget
        // itself. Index 1 is the second page, sTabSheet2.
        QCOMPARE(w.option<QTabWidget>("sPageControl1")->tabToolTip(1), u("Nastavení složek"));
        QCOMPARE(w.option<QCheckBox>("sCheckBox4")->text(), u("Klasický vzhled"));
        QCOMPARE(caption("[F5]", "sSpeedButton1"), u("Písmo"));
        // The credit goes to the options window's panel and the about box's, not to the main
        // window's panel of the same name.
        QCOMPARE(caption("[F3]", "sPanel2"), u("přeložil Ostrik"));
        QCOMPARE(caption("[About]", "panel1"), u("přeložil Ostrik"));
        QCOMPARE(caption("[F1]", "sPanel2"), u(main_texts::kNA));
        // The Effects submenu under Tools follows the toolbar button.
        QCOMPARE(withoutMnemonic(w.effectsItem()->text()), u("Efekty"));
        QCOMPARE(w.harness.prompts.count("error"), 0);
    }

    // Runs four files that cannot be loaded in full and checks how far each one gets: whether an
    // error is shown, whether the credit line is applied, and that untouched captions keep their
    // built-in text.
    void loadFailuresChangeNothingOrStopWhereTheyAre() {
        struct Case {
            const char* lang;
            QByteArray bytes; // a FIFO when null
            int errors;
            bool creditApplied;
        };
        // Empty and null byte arrays mean different things here: QByteArray("") is empty but not
        // null and is written as a file of zero bytes, while QByteArray() is null and asks for a
        // pipe.
        const Case cases[] = {
            {"notes.txt", QByteArray("anything\r\n"), 0, false}, // looks for notes.txt.ini
            {"Empty", QByteArray(""), 0, false},
            {"Pipe", QByteArray(), 1, false},
            // A dangling key at the end: what came before stands, Effects is left out.
            {"Short", languageFile({"credit", "[F1]sSpeedButton4", "[TEXT]Efekty", "[HINT]", "[F1]About2"}),
             0, true},
        };
        for (const Case& c : cases) {
            // The loader adds .ini to the stored name. For "notes.txt" the file is written without
            // that ending, so the name looked for does not exist, which must pass without an error
            // message.
            const QString name =
                QString::fromLatin1(c.lang) + (QLatin1String(c.lang) == "notes.txt" ? "" : ".ini");
            // keep.ini is there to make the constructor create the Language folder, without which
            // neither the file nor the pipe below could be made. The case's own file comes after
            // construction, so it is first met at the explicit load.
            Windows w({{"keep.ini", "x\r\n"}}, QString::fromLatin1(c.lang));
            // A pipe exists under the right name but is no regular file. A plain blocking open for
            // reading would wait for a writer, so a loader that opened it that way would hang this
            // test.
            if (c.bytes.isNull())
                QCOMPARE(::mkfifo(QFile::encodeName(w.languagePath(name)).constData(), 0600), 0);
            else
                w.write(name, c.bytes);
            w.editor->Button2Click();
            QCOMPARE(w.harness.prompts.messages("error"),
                     c.errors ? QStringList{u(kLanguageLoadFailed)} : QStringList());
            // No case has an entry for this button, so its built-in caption must survive all four,
            // including the file that is applied in part.
            QCOMPARE(caption("[F1]", "sSpeedButton1"), u(main_texts::kOpen));
            // In the "Short" case the toolbar button does take "Efekty" while the menu item keeps
            // its built-in text: the item is updated after the entries, and the dangling key ends
            // the load before that.
            QCOMPARE(withoutMnemonic(w.effectsItem()->text()), u(main_texts::kMenuEffects));
            QCOMPARE(caption("[F3]", "sPanel2"), c.creditApplied ? u("credit") : u(options_texts::kCredit));
            if (c.creditApplied)
                QCOMPARE(caption("[F1]", "sSpeedButton4"), u("Efekty"));
        }
    }

    void templateHoldsThreeWindowsInCreationOrderAndRoundTrips() {
        Windows w;
        // The template is written to the current directory, so the test moves into a temporary
        // one. It moves back before the first check, because a failing check returns at once and
        // would leave later tests in a deleted directory.
        QTemporaryDir working;
        const QString before = QDir::currentPath();
        QDir::setCurrent(working.path());
        // A caption that differs from the built-in one shows that the template takes the texts
        // from the controls as they are now. Its two accented letters also exercise the encoding.
        setCaption(control("[F1]", "sSpeedButton1"), u("Otevřít"));
        w.editor->Button1Click();
        QDir::setCurrent(before);

        QFile file(working.filePath(QString::fromLatin1(i18n::kTemplateFile)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // In windows-1250 each accented letter is one byte. The escape \xED ends at the t, which
        // is not a hexadecimal digit.
        QVERIFY(bytes.contains(QByteArray("[TEXT]Otev\xF8\xEDt\r\n")));
        QVERIFY(bytes.endsWith("\r\n"));
        const QStringList lines = i18n::decodeLines(bytes);
        // As many line ends as lines: the last line is ended too, and decoding adds no empty line
        // after it.
        QCOMPARE(bytes.count("\r\n"), lines.size());
        // The template has no credit line, so its length divides by three and its groups start at
        // index 0, not at 1 as in a language file.
        QCOMPARE(lines.size() % 3, 0);

        // The keys: every captioned control of the main, batch and options windows in creation
        // order; nothing of the copyright window.
        QStringList expectedKeys;
        // Builds the expected keys from the registry instead of a fixed list, so a new captioned
        // control needs no change here. The comparison below is of ordered lists, so a changed
        // order fails as well as a missing key.
        for (const char* tag : {"[F1]", "[F2]", "[F3]"})
            for (const ControlRecord& record : registeredControls(QString::fromLatin1(tag)))
                if (hasCaption(record.control))
                    expectedKeys << record.windowTag + record.name;
        QStringList keys;
        for (qsizetype i = 0; i < lines.size(); i += 3) {
            keys << lines[i];
            QVERIFY(lines[i + 1].startsWith("[TEXT]"));
            QVERIFY(lines[i + 2].startsWith("[HINT]"));
        }
        QCOMPARE(keys, expectedKeys);
        QVERIFY(keys.contains("[F2]GO_BUTTON"));
        // The hint stands two lines after its key: key at n, text at n + 1, hint at n + 2.
        const qsizetype gps = lines.indexOf("[F1]GEObutton");
        QVERIFY(gps >= 0);
        QCOMPARE(lines[gps + 2], "[HINT]" + u(main_texts::kGpsHint));

        // A language file made from the template gives the texts back.
        setCaption(control("[F1]", "sSpeedButton1"), u("something else"));
        QDir(w.harness.folder()).mkdir("Language");
        // The credit line has to be put in front: without it the loader would take the first key
        // as the credit and every group would be out of step. The caption was changed just before,
        // so finding the old text again proves that the load put it back.
        w.write("RoundTrip.ini", "credit\r\n" + bytes);
        w.settings().write(keys::lang, u("RoundTrip"));
        w.editor->Button2Click();
        QCOMPARE(caption("[F1]", "sSpeedButton1"), u("Otevřít"));
        QCOMPARE(hint("[F1]", "GEObutton"), u(main_texts::kGpsHint));
    }

    void languageMenuIsBuiltTickedAndChosen() {
        const QByteArray english = languageFile({"credit", "[F1]sSpeedButton1", "[TEXT]Open EN", "[HINT]"});
        Windows w(
            {{"English.ini", english}, {"Test.ini", kCzechSample}, {"notes.txt", "x"}, {"German.INI", "x"}},
            "Test");
        QMenu* menu = w.languageMenu();
        QStringList names;
        QString ticked;
        for (QAction* item : menu->actions()) {
            names << item->text();
            QVERIFY(item->isCheckable());
            QVERIFY(item->actionGroup() && item->actionGroup()->isExclusive());
            if (item->isChecked())
                ticked = item->text();
        }
        // The .ini ending is dropped whatever its case, so German.INI becomes German, while
        // notes.txt keeps its full name. The order ignores case: by character code the capital T
        // of "Test" would come before the small n.
        QCOMPARE(names, QStringList({"English", "German", "notes.txt", "Test"}));
        QCOMPARE(ticked, QStringLiteral("Test"));

        QAction* englishItem = menu->actions().at(0);
        // Puts a mnemonic marker into the item's text, as menus may do. The choice must still
        // store the plain name, or the loader would look for "&English.ini".
        englishItem->setText("&English");
        englishItem->trigger();
        QCOMPARE(w.settings().read(keys::lang), QStringLiteral("English"));
        QCOMPARE(caption("[F1]", "sSpeedButton1"), QStringLiteral("Open EN"));
        QVERIFY(englishItem->isChecked());
        // Item 3 is "Test", ticked at the start; the exclusive group has to release it when
        // English is chosen.
        QVERIFY(!menu->actions().at(3)->isChecked());
    }

    void optionsShowFillsFromTheStore() {
        Windows w({{"English.ini", "x\r\n"}, {"German.INI", "x\r\n"}, {"notes.txt", "x"}});
        w.options->show();
        // These are the values of an untouched store. The boxes stand, in order, for the keys
        // progressive, fs, prompt and clasic, as the test of the Ok button shows.
        QVERIFY(w.option<QCheckBox>("sCheckBox1")->isChecked());
        QVERIFY(!w.option<QCheckBox>("sCheckBox2")->isChecked());
        QVERIFY(!w.option<QCheckBox>("sCheckBox3")->isChecked());
        QVERIFY(w.option<QCheckBox>("sCheckBox4")->isChecked());
        auto* list = w.option<QComboBox>("sComboBox1");
        // Unlike the menu, this list leaves out notes.txt and drops the ending only when it is in
        // lower case: German.INI stays as it is, English.ini shows as English.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("German.INI"));
        QCOMPARE(list->currentText(), QStringLiteral("English"));
        // Read through Qt's property system, because the control is looked up here as a plain
        // QWidget, which has no text method of its own.
        QCOMPARE(w.option<QWidget>("sDirectoryEdit1")->property("text").toString(),
                 w.harness.folder() + "temp");
        QCOMPARE(w.option<QWidget>("sDirectoryEdit2")->property("text").toString(),
                 QDir::homePath() + "/picture export");
        QVERIFY(!w.option<QWidget>("sDirectoryEdit3")->isEnabled());
        w.options->hide();

        // Refilled at every show: a language that is gone selects nothing; the values stored
        // meanwhile show.
        w.settings().write(keys::lang, u("Gone"));
        // Changed while the window is hidden, so the new values can show only if the next show
        // reads the store again. The second page is selected for the same purpose: showing must
        // return to the first.
        w.settings().write(keys::fs, true);
        w.settings().write(keys::outputdir, u("/srv/out"));
        w.option<QTabWidget>("sPageControl1")->setCurrentIndex(1);
        w.options->show();
        QCOMPARE(list->currentIndex(), -1);
        // Still two: the list is cleared before it is filled again, otherwise each show would add
        // the names once more.
        QCOMPARE(list->count(), 2);
        QVERIFY(w.option<QCheckBox>("sCheckBox2")->isChecked());
        QCOMPARE(w.option<QWidget>("sDirectoryEdit2")->property("text").toString(), u("/srv/out"));
        QCOMPARE(w.option<QTabWidget>("sPageControl1")->currentIndex(), 0);
        w.options->hide();
    }

    void optionsOkStoresAndAppliesAtOnce() {
        Windows w;
        QTemporaryDir newTemp;
        QTemporaryDir newOutput;
        // A working copy in the old temp directory moves along.
        {
            // Any content will do, since the test looks only at where the file ends up. The block
            // closes it before Ok moves it.
            QFile copy(w.editor->tempDirectory() + "temp.bmp");
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write("BMcopy");
        }
        w.options->show();
        w.option<QCheckBox>("sCheckBox1")->setChecked(false);
        w.option<QCheckBox>("sCheckBox2")->setChecked(true);
        w.option<QCheckBox>("sCheckBox3")->setChecked(true);
        w.option<QCheckBox>("sCheckBox4")->setChecked(false);
        // The choice is stored as its index: 0 is the default, and index 2 chosen below must be
        // read back as 2.
        QCOMPARE(w.option<QComboBox>("MetaComboBox")->currentIndex(), 0); // keep all by default
        QVERIFY(!w.option<QCheckBox>("SrgbCheckBox")->isChecked());
        w.option<QComboBox>("MetaComboBox")->setCurrentIndex(2);
        w.option<QCheckBox>("SrgbCheckBox")->setChecked(true);
        QVERIFY(!w.option<QCheckBox>("OptimizeCheckBox")->isChecked());
        auto* subsampling = w.option<QComboBox>("SubsamplingComboBox");
        QCOMPARE(subsampling->currentText(), QStringLiteral("4:2:0"));
        w.option<QCheckBox>("OptimizeCheckBox")->setChecked(true);
        w.option<QCheckBox>("BestSubsamplingCheckBox")->setChecked(true);
        // Chosen by its text, so the order of the entries in the list does not matter to the test.
        subsampling->setCurrentIndex(subsampling->findText(QStringLiteral("4:4:4")));
        // The scripted answers are used in order, one for each browse: the first goes to the temp
        // directory and the second to the output directory. Swapping the two calls below would
        // swap the folders.
        w.harness.prompts.folderAnswers = {newTemp.path(), newOutput.path()};
        QMetaObject::invokeMethod(w.option<QWidget>("sDirectoryEdit1"), "browse");
        QMetaObject::invokeMethod(w.option<QWidget>("sDirectoryEdit2"), "browse");
        QCOMPARE(w.harness.prompts.count("folder"), 2);
        auto* toolbarResize = w.harness.find<QToolButton>("sSpeedButton8");
        auto* toolbarGraph = w.harness.find<QToolButton>("sSpeedButton7");
        // Asks isHidden() and not isVisible(): the editor window is not shown in this test, and
        // the children of an unshown window report themselves as not visible whatever their own
        // setting.
        QVERIFY(!toolbarResize->isHidden() && !toolbarGraph->isHidden());
        // This button is Ok; sSpeedButton10 is Cancel. The checks after it cover both the stored
        // values and their effect on the running editor, which must not wait for a restart.
        w.option<QToolButton>("sSpeedButton11")->click();

        QVERIFY(!w.options->isVisible());
        QCOMPARE(w.settings().read(keys::progressive), false);
        QCOMPARE(w.settings().read(keys::fs), true);
        QCOMPARE(w.settings().read(keys::prompt), true);
        QCOMPARE(w.settings().read(keys::clasic), false);
        QCOMPARE(w.settings().read(keys::meta), 2);
        QCOMPARE(w.settings().read(keys::srgb), true);
        QCOMPARE(w.settings().read(keys::optimize), true);
        QCOMPARE(w.settings().read(keys::subsampling), 444);
        QCOMPARE(w.settings().read(keys::bestsubsampling), true);
        // The stored number 444 must arrive as the S444 subsampling, beside progressive off and
        // optimize on, in the parameters the next probe uses.
        QCOMPARE(w.editor->probeParams().encoding, JpegEncoding(false, true, ChromaSubsampling::S444));
        QCOMPARE(w.settings().read(keys::tempdir), newTemp.path());
        QCOMPARE(w.settings().read(keys::outputdir), newOutput.path());
        // "Clasic view" off hides both toolbar buttons at once.
        QVERIFY(toolbarResize->isHidden() && toolbarGraph->isHidden());
        // The setting holds the path as it was picked, while tempDirectory() ends in a slash so
        // that file names can be appended directly.
        QCOMPARE(w.editor->tempDirectory(), newTemp.path() + "/");
        QCOMPARE(w.editor->model().workingCopyPath(), newTemp.path() + "/temp.bmp");
        // The copy must exist in the new directory and be gone from the old one: it is moved, not
        // duplicated.
        QVERIFY(QFile::exists(newTemp.path() + "/temp.bmp"));
        QVERIFY(!QFile::exists(w.harness.folder() + "temp/temp.bmp"));
    }

    // A new encoder chosen in the options applies to the picture shown at once: its readouts
    // and the file Save writes.
    void optionsOkProbesAgainWithTheNewEncoder() {
        Windows w;
        const Picture picture = test::makePhotoLikePicture(160, 120, 3);
        const QString path = w.harness.folder() + "photo.png";
        // PNG loses nothing, so the editor works on the same pixels as the local picture and the
        // expected JPEG can be compared byte for byte.
        writePngFile(path, picture);
        w.harness.prompts.openAnswers.push_back({path});
        w.editor->sSpeedButton1Click();
        test::settle();
        const int quality = w.editor->model().figures()->quality;
        // The starting point: default settings give a progressive file. Without this check the
        // comparison after Ok would not show that the output has changed.
        QCOMPARE(w.editor->model().outputJpeg(), encodeJpeg(picture, {quality, true}));

        w.options->show();
        w.option<QCheckBox>("sCheckBox1")->setChecked(false);
        w.option<QCheckBox>("OptimizeCheckBox")->setChecked(true);
        auto* subsampling = w.option<QComboBox>("SubsamplingComboBox");
        subsampling->setCurrentIndex(subsampling->findText(QStringLiteral("4:2:2")));
        w.option<QToolButton>("sSpeedButton11")->click();
        test::settle();
        // Uses the quality from before the options were opened: a change of encoder must leave the
        // quality alone.
        const Bytes expected = encodeJpeg(picture, {quality, JpegEncoding{false, true, ChromaSubsampling::S422}});
        QCOMPARE(w.editor->model().outputJpeg(), expected);
        // The readout gives whole kilobytes, rounded down: 5000 bytes would show as 4.
        QCOMPARE(w.editor->model().figures()->outputKb, int(expected.size() / 1024));
    }

    void optionsCancelStoresNothingButTheLanguage() {
        Windows w({{"English.ini", "x\r\n"}, {"Test.ini", kCzechSample}});
        w.options->show();
        w.option<QCheckBox>("sCheckBox4")->setChecked(false);
        auto* list = w.option<QComboBox>("sComboBox1");
        list->setCurrentIndex(list->findText("Test"));
        // setCurrentIndex() does not emit activated, which Qt sends for a user's choice, so the
        // test emits it. The language is applied and stored at that moment, which is why Cancel
        // below does not undo it.
        emit list->activated(list->currentIndex());
        QCOMPARE(w.settings().read(keys::lang), QStringLiteral("Test"));
        QCOMPARE(caption("[F1]", "sSpeedButton1"), u("Otevřít obrázek(y)"));
        w.option<QToolButton>("sSpeedButton10")->click();
        QVERIFY(!w.options->isVisible());
        QCOMPARE(w.settings().read(keys::lang), QStringLiteral("Test"));
        // Asks whether the key exists, because reading it would give the default either way and
        // could not show that nothing was written.
        QVERIFY(!w.settings().contains(keys::clasic.name));
        QVERIFY(!w.settings().contains(keys::tempdir.name));
        QCOMPARE(w.editor->tempDirectory(), w.harness.folder() + "temp/");
        QVERIFY(!w.harness.find<QToolButton>("sSpeedButton8")->isHidden());
        // The menu's tick moves only at the next start.
        for (QAction* item : w.languageMenu()->actions())
            QCOMPARE(item->isChecked(), item->text() == "English");
    }

    void sendToLinkSaysDone() {
        QTemporaryDir data;
        // The link goes into the user's data directory, so the variable points to a temporary one
        // before the windows are made. The old value is put back once they are gone, and the file
        // is looked for afterwards.
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        {
            Windows w;
            w.option<QToolButton>("sSpeedButton3")->click();
            QCOMPARE(w.harness.prompts.messages("information"), QStringList{u(options_texts::kDone)});
        }
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(QFile::exists(data.path() + "/applications/example.vistrel.Vistrel6.SendTo.desktop"));
    }

    // Goes through the question twice. After No, files, settings and windows must be as before;
    // after Yes, the store and the font record must be gone and both windows closed.
    void resetOnlyOnYesAndEndsWithAFirstStart() {
        for (const bool yes : {false, true}) {
            Windows w;
            // Values other than the defaults, so that a reset can be told from a store nobody has
            // touched.
            w.settings().write(keys::clasic, false);
            w.settings().write(keys::lang, u("Test"));
            // Kept as a string because the file is checked after the editor, and its store with
            // it, has been destroyed.
            const QString store = w.settings().fileName();
            const QString font = w.harness.folder() + "font.ini";
            {
                QFile record(font);
                QVERIFY(record.open(QIODevice::WriteOnly));
                record.write("[Font]\n");
            }
            // Both windows are really shown here, so that isVisible() below can tell a closed
            // window from one that was never opened.
            w.editor->show();
            w.options->show();
            // Leaves the window on its second page, so that the return to the first page can be
            // seen after the reset.
            w.option<QTabWidget>("sPageControl1")->setCurrentIndex(1);
            w.harness.prompts.questionAnswers = {yes};
            w.option<QToolButton>("sSpeedButton2")->click();
            QCOMPARE(w.harness.prompts.messages("question"), QStringList{u(options_texts::kResetQuestion)});
            if (!yes) {
                QVERIFY(QFile::exists(store) && QFile::exists(font));
                QCOMPARE(w.settings().read(keys::clasic), false);
                QVERIFY(w.options->isVisible() && w.editor->isVisible());
                QCOMPARE(w.harness.prompts.count("information"), 0);
                continue;
            }
            QCOMPARE(w.harness.prompts.messages("information"), QStringList{u(options_texts::kResetClosing)});
            QVERIFY(!QFile::exists(font));
            QVERIFY(!w.options->isVisible());
            QVERIFY(!w.editor->isVisible());
            QCOMPARE(w.option<QTabWidget>("sPageControl1")->currentIndex(), 0);
            QVERIFY(w.option<QCheckBox>("sCheckBox1")->isChecked());
            QVERIFY(!w.option<QCheckBox>("sCheckBox4")->isChecked());
            QCOMPARE(w.option<QWidget>("sDirectoryEdit2")->property("text").toString(),
                     QDir::homePath() + "/Picture export");
            // The ordinary shutdown writes nothing: the next start sees every default.
            w.harness.editor.reset();
            // The editor and its child windows are gone by now, so w.editor, w.options and
            // w.settings() must not be used from here on. A store written again during shutdown
            // would bring the old settings back.
            QVERIFY(!QFile::exists(store));
            QVERIFY(!QFile::exists(font));
            // Stands for the next start: a new store over the missing file has to answer with
            // defaults, so clasic, stored as false above, reads true again.
            const SettingsStore next;
            QCOMPARE(next.read(keys::clasic), true);
            QCOMPARE(next.read(keys::progressive), true);
            QCOMPARE(next.read(keys::sendto), false);
            QVERIFY(!next.contains(keys::lang.name));
        }
    }

    void shippedFilesNameEveryControlAndTranslateIt() {
        // No Language folder in the test's program folder: the copy beside the binaries is used.
        Windows w;
        // A picture, so the status bar shows readouts whose labels the language changes.
        const QString picture = w.harness.folder() + "shown.png";
        writePngFile(picture, test::makePhotoLikePicture(64, 48));
        w.harness.prompts.openAnswers.push_back({picture});
        w.editor->sSpeedButton1Click();
        test::settle();
        const QString folder = QCoreApplication::applicationDirPath() + "/Language/";
        const auto english = entriesOf(folder + "English.ini");
        const auto czech = entriesOf(folder + "Cestina.ini");
        // Stops here if the folder or file was not found. Otherwise the loops below would report
        // every control as missing and hide the real cause.
        QVERIFY(!english.empty());

        std::map<QString, Entry> built; // the captions and hints the windows are made with
        // Faults are collected instead of checked one at a time, so a single run lists everything
        // a translator has to mend.
        QStringList faults = groupsOutOfStep(folder + "English.ini") + groupsOutOfStep(folder + "Cestina.ini");
        for (const QString& tag : textWindowTags())
            for (const ControlRecord& record : registeredControls(tag)) {
                const QString key = record.windowTag + record.name;
                if (!hasCaption(record.control) || kRunTimeCaptions.contains(key))
                    continue;
                // Has to be recorded before the switch to Czech, because both later loops compare
                // the controls with these texts.
                built[key] = {captionOf(record.control), hintOf(record.control)};
                if (!english.count(key))
                    faults << key + " (" + built[key].caption + ", " + built[key].hint +
                                  ") is missing from English.ini";
            }
        for (const auto& [key, entry] : english) {
            if (!czech.count(key)) {
                faults << key + " is missing from Cestina.ini";
                // Goes on to the next entry, since at() below would throw for a key the Czech file
                // lacks.
                continue;
            }
            const Entry& translated = czech.at(key);
            // An equal caption counts as untranslated unless it is in kSameInCzech, which also
            // holds the empty text. Hints have no such list; an empty one is the sole exception.
            if (translated.caption == entry.caption && !kSameInCzech.contains(entry.caption))
                faults << key + " is not translated";
            if (translated.hint == entry.hint && !entry.hint.isEmpty())
                faults << key + "'s hint is not translated";
        }
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), "the shipped language files do not match the windows");

        // Czech from the options window, at once, with its accented letters.
        w.options->show();
        auto* list = w.option<QComboBox>("sComboBox1");
        QCOMPARE(list->findText("English") >= 0 && list->findText("Cestina") >= 0, true);
        list->setCurrentIndex(list->findText("Cestina"));
        emit list->activated(list->currentIndex());
        QCOMPARE(caption("[F1]", "sSpeedButton1"), u("Otevřít obrázek(y)"));
        QCOMPARE(caption("[F3]", "sCheckBox4"), u("Klasický vzhled"));
        QCOMPARE(caption("[F5]", "sRadioButton1"), u("Vlevo nahoře"));
        QCOMPARE(caption("[F3]", "sPanel2"), u("přeložil Ostrik"));
        QCOMPARE(withoutMnemonic(w.effectsItem()->text()), u("Efekty"));
        // Texts that belong to no control are entries of their own and change with the
        // language where they are shown: the readouts' labels, the metadata choices, the graph's
        // titles, the hints of readouts and toolbar buttons.
        for (const char* key : {"[F1]QualityText", "[F1]RatioText", "[F1]DifferenceText", "[F1]SsimText",
                                "[F1]LegendHint", "[F1]ChartTitle", "[F1]QualityAxis", "[F1]InputSizeHint",
                                "[F2]MetaKeepAll", "[F3]MetaStripAll"})
            QVERIFY2(built.count(u(key)), key);
        // Only the label at the start is compared, because the figures after it depend on the
        // picture and the encoder.
        QVERIFY(w.harness.find<QLabel>("sPanel2")->text().startsWith(u("Kvalita: ")));
        QVERIFY(w.harness.find<QLabel>("sPanel300")->text().startsWith(u("Kompresní poměr: ")));
        QVERIFY(w.harness.find<QLabel>("sPanel7")->text().startsWith(u("Vizuální rozdíl vstup/výstup: ")));
        QVERIFY(w.harness.find<QLabel>("SsimPanel")->text().startsWith(u("Podobnost SSIM: ")));
        QCOMPARE(w.option<QComboBox>("MetaComboBox")->itemText(0), u("Zachovat vše"));
        QCOMPARE(w.harness.find<QChartView>("Chart1")->chart()->title(),
                 u("Graf velikosti / kvality komprese"));
        QCOMPARE(w.harness.find<QWidget>("JvgDigits1")->toolTip(), u("Velikost vstupního souboru v KB"));
        QCOMPARE(w.harness.find<QToolButton>("sSpeedButton9")->toolTip(),
                 u("Zpět k obrázku před poslední změnou"));
        // A new probe keeps the language's labels.
        w.editor->QualityTrackbarChange(40);
        // The label must be rebuilt with the Czech text when the quality changes, not merely
        // replaced once when the language was loaded.
        QCOMPARE(w.harness.find<QLabel>("sPanel2")->text(), u("Kvalita: 40%"));
        // Goes over the controls themselves, not the files: each one must now show something other
        // than its built-in caption. The marker is removed for the look-up because kSameInCzech
        // holds plain texts.
        for (const auto& [key, entry] : built)
            if (!kSameInCzech.contains(withoutMnemonic(entry.caption)))
                QVERIFY2(captionOf(registeredControl(key.left(4), key.mid(4))) != entry.caption,
                         qPrintable(key));

        // And back: English gives every control the caption and hint it was made with.
        list->setCurrentIndex(list->findText("English"));
        emit list->activated(list->currentIndex());
        for (const auto& [key, entry] : built) {
            // Splits the key after four characters: "[F1]QualityText" gives "[F1]" and
            // "QualityText". The tags from textWindowTags() must therefore all be four characters
            // long.
            QObject* c = registeredControl(key.left(4), key.mid(4));
            // Compared with the marker left in, so switching there and back must restore a menu
            // caption exactly, mnemonic included.
            QCOMPARE(captionOf(c), entry.caption);
            QCOMPARE(hintOf(c), entry.hint);
        }
        QCOMPARE(withoutMnemonic(w.effectsItem()->text()), u(main_texts::kMenuEffects));
        QCOMPARE(w.harness.prompts.count("error"), 0);
        w.options->hide();
    }
};

// Supplies main() with an application object, which the windows need. The .moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LanguageOptionsTest)
#include "language_options_test.moc"

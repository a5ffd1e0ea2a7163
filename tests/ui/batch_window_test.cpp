// The batch window, its directory selection and effect chooser, and a whole run from "GO !":
// stored keys, enabling rules, the effect list's edit mode, folder mirroring, the progress
// panel's texts and the closing messages.
#include "core/format_registry.h"
#include "ui/batch/batch_texts.h"
#include "ui/batch/batch_window.h"
#include "ui/batch/directory_window.h"
#include "ui/batch/effect_window.h"

#include "batch/batch_report.h"
#include "batch/file_search.h"
#include "core/app_paths.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/shell_services.h"
#include "support/picture_makers.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QMimeData>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vistrel;

namespace {

// Ends the whole run with the missing control's name, so callers use the result without a null
// check and a renamed control is easy to find.
template <typename T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Creates the parent folders too, so a test can name a nested path directly. A file already there
// is replaced.
void writeFile(const QString& path, const Bytes& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Runs `step` on the modal dialog once it is shown.
void whenModal(std::function<void()> step) {
    // The timer is queued before the dialog exists and fires inside the dialog's own event loop,
    // while the click that opened it is still waiting. So this is called before that click, and
    // the step has to close the dialog or the click does not return.
    QTimer::singleShot(0, [step] {
        // Keeps handling events until a modal widget is there, because the timer can fire before
        // the dialog is up.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        step();
    });
}

} // namespace

// Each test gets its own temporary folders, prompts and link handler from init(), and builds its
// windows through create() once it knows which settings it wants stored. The test then drives the
// controls by object name and checks the store, the job made from the controls, the recorded
// prompts or the files written.
class BatchWindowTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the batch window goes before the chooser windows,
    // the store and the folders that it works with.
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<test::ScriptedPrompts> prompts_;
    std::unique_ptr<TForm7> directories_;
    std::unique_ptr<TForm8> effects_;
    std::unique_ptr<TForm2> batch_;
    // Addresses handed to the desktop's opener, collected by the handler that init() installs.
    QList<QUrl> opened_;

    // A fresh store (with the keys given) and fresh windows.
    TForm2& create(const std::function<void(SettingsStore&)>& prepare = {}) {
        // The old window goes first, as it still uses the store and the companion windows that are
        // replaced below.
        batch_.reset();
        settings_ = std::make_unique<SettingsStore>();
        // Runs before the window is built, since the window's constructor already reads the keys
        // and corrects some of them.
        if (prepare)
            prepare(*settings_);
        directories_ = std::make_unique<TForm7>();
        effects_ = std::make_unique<TForm8>();
        batch_ = std::make_unique<TForm2>(*settings_);
        // The window receives plain pointers; this class keeps ownership. The third companion is
        // left null.
        batch_->setCompanions({directories_.get(), effects_.get(), nullptr});
        return *batch_;
    }

private slots:
    void init() {
        // Qt Test calls init() before and cleanup() after each test function, so no files or
        // recorded prompts pass from one test to the next.
        config_ = std::make_unique<QTemporaryDir>();
        program_ = std::make_unique<QTemporaryDir>();
        work_ = std::make_unique<QTemporaryDir>();
        // Set before a test creates its SettingsStore, so that settings are looked up below the
        // temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        // The tests below look for error.log in this folder.
        paths::setProgramFolder(program_->path());
        prompts_ = std::make_unique<test::ScriptedPrompts>();
        opened_.clear();
        shell::setOpenHandlerForTests([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
    }
    void cleanup() {
        // Same order as in create(): the batch window first, then what it points to. This also
        // runs after a failed test, which leaves its function early.
        batch_.reset();
        effects_.reset();
        directories_.reset();
        settings_.reset();
        prompts_.reset();
        // The handler holds this object's pointer, so it does not stay installed between tests.
        shell::setOpenHandlerForTests({});
        paths::setProgramFolder(QString());
    }

    void creationAndShowReadAndStoreTheKeys() {
        TForm2& batch = create([](SettingsStore& s) {
            s.write(keys::qM, 90);
            s.write(keys::dx, 3);
            s.write(keys::resizeactive, true);
            s.write(keys::ratio, true);
            s.write(keys::cpr, true);
            s.write(keys::openexport, false);
        });
        // Creation: the check boxes ran their click rules; the stored 3 is raised to 5.
        QVERIFY(child<QToolButton>(batch, "sSpeedButton1")->isEnabled());
        QVERIFY(child<QCheckBox>(batch, "sCheckBox3")->isEnabled());
        QVERIFY(child<QRadioButton>(batch, "sRadioButton3")->isEnabled());
        // No direction is stored here, so X is the one that counts and Y is computed from the
        // aspect ratio.
        QVERIFY(child<QSpinBox>(batch, "sSpinEdit1")->isEnabled()); // "Aspect ratio to X"
        QVERIFY(!child<QSpinBox>(batch, "sSpinEdit2")->isEnabled());
        // The raised value is written back to the store during creation, before the window is
        // shown. The height was not stored and reads as its default, 1024.
        QCOMPARE(settings_->read(keys::dx), 5);
        QCOMPARE(settings_->read(keys::dy), 1024);

        batch.show();
        // Showing is the second stage: it moves the remaining stored values into their controls.
        QCOMPARE(child<QScrollBar>(batch, "sScrollBar1")->value(), 90);
        QCOMPARE(child<QLabel>(batch, "sPanel2")->text(), QStringLiteral("90%"));
        QVERIFY(!child<QCheckBox>(batch, "sCheckBox4")->isChecked());
        const QString folder = child<QLineEdit>(batch, "sDirectoryEdit1")->text();
        QCOMPARE(folder, QDir::homePath() + QStringLiteral("/picture export"));
        // With no folder stored, showing fills in a default below the home folder and also stores
        // it, so the field and the key agree from the start.
        QCOMPARE(settings_->read(keys::outputdir), folder);
        // There is nothing to convert while the file list is empty.
        QVERIFY(!child<QPushButton>(batch, "GO_BUTTON")->isEnabled());

        child<QScrollBar>(batch, "sScrollBar1")->setValue(12);
        QCOMPARE(child<QLabel>(batch, "sPanel2")->text(), QStringLiteral("12%"));
        QCOMPARE(settings_->read(keys::qM), 12);
    }

    void resizeGroupEnablingRules() {
        TForm2& batch = create();
        batch.show();
        auto* enable = child<QCheckBox>(batch, "sCheckBox1");
        auto* keep = child<QCheckBox>(batch, "sCheckBox3");
        auto* x = child<QSpinBox>(batch, "sSpinEdit1");
        auto* y = child<QSpinBox>(batch, "sSpinEdit2");
        auto* toY = child<QRadioButton>(batch, "sRadioButton1");
        auto* limit = child<QRadioButton>(batch, "sRadioButton3");

        // Without a kept ratio both numbers are used as they are, so both fields are enabled and
        // the buttons that pick a side are not.
        enable->click();
        QVERIFY(x->isEnabled() && y->isEnabled() && keep->isEnabled());
        QVERIFY(!toY->isEnabled());
        QCOMPARE(settings_->read(keys::resizeactive), true);

        // Keeping the ratio leaves one free number, the width unless another button is chosen. The
        // limit button needs both again, as they form a box to fit into.
        keep->click();
        QVERIFY(toY->isEnabled());
        QVERIFY(x->isEnabled() && !y->isEnabled());
        toY->click();
        QVERIFY(!x->isEnabled() && y->isEnabled());
        limit->click();
        QVERIFY(x->isEnabled() && y->isEnabled());
        // Sets up the next two clicks: unticking the ratio must free both fields without
        // forgetting that "to Y" was chosen, as ticking it again shows.
        toY->click();
        keep->click(); // unchecked: both fields
        QVERIFY(x->isEnabled() && y->isEnabled());
        keep->click(); // checked with "to Y": only Y
        QVERIFY(!x->isEnabled() && y->isEnabled());
        QCOMPARE(settings_->read(keys::ratio), true);
    }

    void spinFieldsStoreEveryValueAndRaiseOnLeaving() {
        TForm2& batch = create();
        batch.show();
        child<QCheckBox>(batch, "sCheckBox1")->click();
        auto* x = child<QSpinBox>(batch, "sSpinEdit1");
        // Focus changes reach the fields just in an active window; without this wait, leaving the
        // field further down would not trigger the correction.
        QApplication::setActiveWindow(&batch);
        QVERIFY(QTest::qWaitForWindowActive(&batch));
        x->setFocus();
        x->selectAll();
        QTest::keyClick(x, Qt::Key_Delete);
        // While the user types, values below the minimum of 5 are accepted and stored, otherwise
        // it would be impossible to clear the field and type 72.
        QCOMPARE(settings_->read(keys::dx), 0); // empty stores 0
        QTest::keyClicks(x, QStringLiteral("7a2"));
        QCOMPARE(x->text(), QStringLiteral("72")); // digits only
        QCOMPARE(settings_->read(keys::dx), 72);
        // Emptied once more so that leaving the field has something to correct: both the shown
        // text and the stored 0 become 5.
        x->selectAll();
        QTest::keyClick(x, Qt::Key_Delete);
        child<QSpinBox>(batch, "sSpinEdit2")->setFocus(); // leave the field
        QTRY_COMPARE(x->text(), QStringLiteral("5"));
        QCOMPARE(settings_->read(keys::dx), 5);
    }

    void effectChooserAppendsAndEditsEntries() {
        TForm2& batch = create();
        batch.show();
        auto* list = child<QListWidget>(batch, "ListBox1");
        auto* chooser = effects_.get();

        // "Add effect": Contrast at 128.
        whenModal([chooser] {
            // The chooser starts on an effect without an amount, so its slider is hidden until
            // Contrast is picked.
            QVERIFY(!child<QSlider>(*chooser, "sTrackBar1")->isVisible());
            child<QComboBox>(*chooser, "sComboBox1")->setCurrentIndex(1);
            QVERIFY(child<QSlider>(*chooser, "sTrackBar1")->isVisible());
            child<QSlider>(*chooser, "sTrackBar1")->setValue(128);
            QCOMPARE(child<QLabel>(*chooser, "sLabel2")->text(), QStringLiteral("Amount: 128"));
            child<QToolButton>(*chooser, "sSpeedButton11")->click();
        });
        // This click returns after the queued step has closed the chooser, so the list can be
        // checked on the next line. An entry with an amount is the effect's name, a bar and the
        // number.
        child<QPushButton>(batch, "sBitBtn3")->click();
        QCOMPARE(batch.effectList(), QStringList{"Contrast|128"});
        QVERIFY(list->isEnabled());

        // "Add effect": Rotate 90° CW, then cancel another.
        whenModal([chooser] {
            child<QComboBox>(*chooser, "sComboBox1")->setCurrentIndex(5);
            QVERIFY(!child<QSlider>(*chooser, "sTrackBar1")->isVisible());
            child<QToolButton>(*chooser, "sSpeedButton11")->click();
        });
        child<QPushButton>(batch, "sBitBtn3")->click();
        // Closes the chooser by its cancel button; the comparison below would find a third entry
        // if that added one.
        whenModal([chooser] { child<QToolButton>(*chooser, "sSpeedButton10")->click(); });
        child<QPushButton>(batch, "sBitBtn3")->click();
        QCOMPARE(batch.effectList(), (QStringList{"Contrast|128", "Rotate 90CW"}));
        // The list shows them by name and amount; the job keeps the entries.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Contrast 128"));
        QCOMPARE(list->item(1)->text(), QString::fromUtf8("Rotate 90\u00b0 CW"));

        // Double-click on Contrast|128 opens it for editing; Ok replaces it.
        list->setCurrentRow(0);
        // The step first checks that the stored entry was split back into effect and amount:
        // "Contrast|128" gives index 1 and slider value 128.
        whenModal([chooser] {
            QCOMPARE(child<QComboBox>(*chooser, "sComboBox1")->currentIndex(), 1);
            QCOMPARE(child<QSlider>(*chooser, "sTrackBar1")->value(), 128);
            QVERIFY(child<QSlider>(*chooser, "sTrackBar1")->isVisible());
            child<QComboBox>(*chooser, "sComboBox1")->setCurrentIndex(2);
            child<QSlider>(*chooser, "sTrackBar1")->setValue(40);
            child<QToolButton>(*chooser, "sSpeedButton11")->click();
        });
        batch.ListBox1DblClick();
        QCOMPARE(batch.effectList(), (QStringList{"Lightness|40", "Rotate 90CW"}));

        // Double-click on an entry without an amount opens nothing; cancelling an edit keeps it.
        list->setCurrentRow(1);
        // No step is queued here, so a chooser that opened by mistake would hold this call instead
        // of letting the test go on.
        batch.ListBox1DblClick();
        QVERIFY(!chooser->isVisible());
        list->setCurrentRow(0);
        // Picks another effect and then cancels, so row 0 has to stay "Lightness|40" although the
        // chooser's controls had changed.
        whenModal([chooser] {
            child<QComboBox>(*chooser, "sComboBox1")->setCurrentIndex(6);
            child<QToolButton>(*chooser, "sSpeedButton10")->click();
        });
        batch.ListBox1DblClick();
        whenModal([chooser] { child<QToolButton>(*chooser, "sSpeedButton11")->click(); });
        child<QPushButton>(batch, "sBitBtn3")->click(); // appends: edit mode did not carry over
        QCOMPARE(batch.effectList(), (QStringList{"Lightness|40", "Rotate 90CW", "Black&White"}));

        // "Remove" until empty.
        auto* remove = child<QPushButton>(batch, "sBitBtn2");
        // Three entries, three rounds. Removing an entry also drops the selection, so the button
        // has to be off again until the next click on the list; otherwise a second press would act
        // on a row nobody chose.
        for (int i = 0; i < 3; ++i) {
            list->setCurrentRow(0);
            batch.ListBox1Click();
            QVERIFY(remove->isEnabled());
            remove->click();
            QVERIFY(!remove->isEnabled());
        }
        QVERIFY(batch.effectList().isEmpty());
        QVERIFY(!list->isEnabled());
    }

    void directorySelectionSearchesAndMirrors() {
        TForm2& batch = create();
        batch.show();
        // Puts a file in the list beforehand, since the question about adding or replacing arises
        // when there is something to lose.
        batch.appendFiles({QStringLiteral("/elsewhere/x.jpg")});
        const QString root = work_->path();
        // An upper-case extension, a subfolder, a hidden folder and a file of another type. The
        // three bytes written are no picture, so the search must go by name and not by content.
        for (const char* name : {"a/x.JPG", "a/b/y.png", "a/.cache/z.jpg", "a/w.txt"})
            writeFile(root + QLatin1Char('/') + QLatin1String(name), Bytes{1, 2, 3});
        // One answer for each click on the button that adds a folder. The second folder lies
        // inside the first, so y.png can be reached in two ways.
        prompts_->folderAnswers = {root + QStringLiteral("/a"), root + QStringLiteral("/a/b")};
        TForm7* window = directories_.get();
        whenModal([window] {
            child<QToolButton>(*window, "SpeedButton1")->click();
            child<QToolButton>(*window, "SpeedButton1")->click();
            QCOMPARE(window->folders().size(), 2);
            child<QToolButton>(*window, "GO_BUTTON")->click();
        });
        // The list holds a file: the search asks whether it adds to the list; cancel keeps it.
        child<QPushButton>(batch, "sBitBtn1")->click();
        // No answer was queued for the question, so it closes with -1, which the window has to
        // treat like its Cancel button.
        QCOMPARE(batch.fileList(), QStringList{QStringLiteral("/elsewhere/x.jpg")});
        QCOMPARE(prompts_->count("choose"), 1);
        QCOMPARE(prompts_->lastButtons, (QStringList{"Add", "Replace", "Cancel"}));
        // The first round used up both folder answers, so they are queued again.
        prompts_->folderAnswers = {root + QStringLiteral("/a"), root + QStringLiteral("/a/b")};
        prompts_->chooseAnswers = {1}; // replace
        whenModal([window] {
            child<QToolButton>(*window, "SpeedButton1")->click();
            child<QToolButton>(*window, "SpeedButton1")->click();
            child<QToolButton>(*window, "GO_BUTTON")->click();
        });
        child<QPushButton>(batch, "sBitBtn1")->click();
        // Two files remain: x.JPG counts despite its capitals, y.png appears once although both
        // folders contain it, and the hidden folder and the text file are left out. The file from
        // before is gone, as the answer was to replace.
        QCOMPARE(batch.fileList(), (QStringList{root + QStringLiteral("/a/b/y.png"), root + QStringLiteral("/a/x.JPG")}));
        QVERIFY(batch.folderMirroring());
        QCOMPARE(child<QLabel>(batch, "sPanel23")->text(), QStringLiteral("2"));
        QVERIFY(child<QPushButton>(batch, "GO_BUTTON")->isEnabled());
        QCOMPARE(window->windowTitle(), text(batch_texts::kDirectoryCaption));

        // "Open files", cancelled: nothing changes; confirmed: the list is replaced, no mirroring.
        child<QPushButton>(batch, "sBitBtn11")->click();
        // The queue is empty, so the dialog returns no names, and that must not be taken as an
        // empty new list.
        QCOMPARE(batch.fileList().size(), 2);
        prompts_->openAnswers = {QStringList{QStringLiteral("/p/one.jpg")}};
        child<QPushButton>(batch, "sBitBtn11")->click();
        QCOMPARE(batch.fileList(), QStringList{"/p/one.jpg"});
        // Files picked one by one have no searched folder to mirror from, so the flag left by the
        // search has to be cleared.
        QVERIFY(!batch.folderMirroring());
        QCOMPARE(prompts_->lastOpen->filter, QString::fromStdString(openFilterText()));
    }

    void enterClicksNothingAndTheFieldsNeverStepBelowFive() {
        TForm2& batch = create();
        batch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        batch.appendFiles({QStringLiteral("/p/a.jpg")});
        // Inside a QDialog a push button becomes auto-default unless told otherwise, and Return
        // would then click one. The loop names the offending button when the check fails.
        for (QPushButton* button : batch.findChildren<QPushButton*>())
            QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        // The focus is on a control that does not use Return, so the key goes on to the window,
        // where a default button would react.
        child<QScrollBar>(batch, "sScrollBar1")->setFocus();
        QTest::keyClick(&batch, Qt::Key_Return);
        QTest::keyClick(&batch, Qt::Key_Enter);
        // lastOpen is set when the dialog is requested, even if it is then cancelled, so an empty
        // value proves that no dialog was asked for.
        QVERIFY(!prompts_->lastOpen.has_value()); // "Open files" was not clicked
        QCOMPARE(batch.fileList(), QStringList{"/p/a.jpg"});
        QVERIFY(!batch.run().isActive());

        child<QCheckBox>(batch, "sCheckBox1")->click(); // "Enable resize": X and Y enabled
        auto* x = child<QSpinBox>(batch, "sSpinEdit1");
        x->setValue(6);
        x->setFocus();
        QTest::keyClick(x, Qt::Key_Down);
        QCOMPARE(x->value(), 5);
        // At 5 a further step down changes nothing, and neither does a jump of -10 that skips the
        // keyboard. Typing can still go lower for a moment, so the limit is applied to the steps
        // themselves.
        QTest::keyClick(x, Qt::Key_Down);
        x->stepBy(-10);
        QCOMPARE(x->value(), 5);
        QCOMPARE(settings_->read(keys::dx), 5);
        QTest::keyClick(x, Qt::Key_Up);
        QCOMPARE(x->value(), 6);
    }

    void minSavingIsStoredAndReachesTheJob() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::minsaving, 25); });
        batch.show();
        auto* box = child<QCheckBox>(batch, "sCheckBox5");
        auto* percent = child<QSpinBox>(batch, "sSpinEdit3");
        QCOMPARE(percent->value(), 25);
        QVERIFY(!percent->isEnabled());
        // The percentage is remembered while the box is off, but the job then gets 0, which leaves
        // the rule unused. Ticking the box is what lets the stored number through.
        QCOMPARE(batch.jobFromControls({}, 1, false).minSaving, 0);
        box->click();
        QVERIFY(percent->isEnabled());
        // Set from code and not typed: the change of value itself has to store the number.
        percent->setValue(40);
        QCOMPARE(settings_->read(keys::minsavingon), true);
        QCOMPARE(settings_->read(keys::minsaving), 40);
        QCOMPARE(batch.jobFromControls({}, 1, false).minSaving, 40);
    }

    // The encoder controls show the stored choice (baseline, standard tables, 4:2:0 when
    // nothing is stored), store each change and reach the job.
    void encoderChoiceIsStoredAndReachesTheJob() {
        // Just the subsampling is stored, so the two check boxes show their defaults while the
        // list shows 4:2:2.
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::subsamplingM, 422); });
        batch.show();
        auto* progressive = child<QCheckBox>(batch, "ProgressiveCheckBox");
        auto* optimize = child<QCheckBox>(batch, "OptimizeCheckBox");
        auto* subsampling = child<QComboBox>(batch, "SubsamplingComboBox");
        QVERIFY(!progressive->isChecked());
        QVERIFY(!optimize->isChecked());
        QCOMPARE(subsampling->currentText(), QStringLiteral("4:2:2"));
        QCOMPARE(batch.jobFromControls({}, 1, false).encoding, JpegEncoding(false, false, ChromaSubsampling::S422));
        progressive->click();
        optimize->click();
        subsampling->setCurrentIndex(subsampling->findText(QStringLiteral("4:4:4")));
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it to reach the code that stores the choice.
        emit subsampling->activated(subsampling->currentIndex());
        QCOMPARE(settings_->read(keys::progressiveM), true);
        QCOMPARE(settings_->read(keys::optimizeM), true);
        QCOMPARE(settings_->read(keys::subsamplingM), 444);
        // A new job is made for each check, since a job holds the values the controls had when it
        // was built.
        QCOMPARE(batch.jobFromControls({}, 1, false).encoding, JpegEncoding(true, true, ChromaSubsampling::S444));

        // "Sharp reduction" likewise.
        auto* sharp = child<QCheckBox>(batch, "SharpCheckBox");
        QVERIFY(!sharp->isChecked());
        QVERIFY(batch.jobFromControls({}, 1, false).resample == Resample::Bilinear);
        sharp->click();
        QCOMPARE(settings_->read(keys::sharpM), true);
        QVERIFY(batch.jobFromControls({}, 1, false).resample == Resample::Sharp);
    }

    // The format chooser shows the stored format (JPEG for nothing stored or a value that names
    // none), stores each choice and reaches the job.
    void formatChoiceIsStoredAndReachesTheJob() {
        // The value 7 matches no format and has to fall back to JPEG in both the list and the job,
        // so a damaged setting does not stop the window from opening.
        for (const auto& [stored, shown] : {std::pair{0, EncodeFormat::Jpeg}, std::pair{2, EncodeFormat::Avif},
                                            std::pair{7, EncodeFormat::Jpeg}}) {
            // The stored value is copied under its own name because a lambda in C++17 cannot
            // capture a structured binding directly.
            TForm2& batch = create([stored = stored](SettingsStore& s) { s.write(keys::fmtM, stored); });
            batch.show();
            auto* format = child<QComboBox>(batch, "FormatComboBox");
            // The list's rows follow the enum's order, so the row number is also the stored value.
            QCOMPARE(format->currentIndex(), int(shown));
            QVERIFY(batch.jobFromControls({}, 1, false).format == shown);
        }
        TForm2& batch = create();
        batch.show();
        auto* format = child<QComboBox>(batch, "FormatComboBox");
        QCOMPARE(format->currentText(), QStringLiteral("JPEG"));
        format->setCurrentIndex(format->findText(QStringLiteral("WebP")));
        emit format->activated(format->currentIndex());
        QCOMPARE(settings_->read(keys::fmtM), int(EncodeFormat::Webp));
        QCOMPARE(settings_->read(keys::fmt), 0); // the editor's own choice is left alone
        QVERIFY(batch.jobFromControls({}, 1, false).format == EncodeFormat::Webp);
        // The JPEG encoder's controls and the copy of small savings serve JPEG outputs alone.
        child<QCheckBox>(batch, "sCheckBox5")->setChecked(true);
        // True when all five controls are in the asked state. The percentage field also depends on
        // the box ticked just above; with the box off, the field would stay disabled for JPEG and
        // the last check would fail.
        const auto jpegControlsEnabled = [&batch](bool enabled) {
            for (const char* name : {"ProgressiveCheckBox", "OptimizeCheckBox", "SubsamplingComboBox", "sCheckBox5",
                                     "sSpinEdit3"})
                if (child<QWidget>(batch, name)->isEnabled() != enabled)
                    return false;
            return true;
        };
        QVERIFY(jpegControlsEnabled(false));
        format->setCurrentIndex(format->findText(QStringLiteral("JPEG")));
        emit format->activated(format->currentIndex());
        QVERIFY(jpegControlsEnabled(true));
    }

    void anExportFolderTooLongIsRefusedBeforeTheRun() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        writeFile(in + QStringLiteral("a.jpg"), encodeJpeg(test::makePhotoLikePicture(20, 20, 1), {90, false}));
        batch.appendFiles({in + "a.jpg"});
        QString folder = work_->path();
        // Each round adds 201 characters, a slash and a 200-character name. The single names are
        // short enough for a file system, so it is the length of the whole path that gets refused.
        while (folder.size() < 4000)
            folder += QStringLiteral("/") + QString(200, u'd');
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(folder);
        QCOMPARE(child<QLineEdit>(batch, "sDirectoryEdit1")->text(), folder); // kept whole, not cut
        // The folder does not exist and cannot be created, so the refusal has to come before the
        // run starts: one error message and no run.
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QVERIFY(!batch.run().isActive());
        QCOMPARE(prompts_->count("error"), 1);
        QVERIFY(prompts_->messages("error").first().startsWith(text(batch_texts::kExportFolderTooLong)));

        // A long folder that the system allows (more than 255 characters) is used as it is.
        folder = work_->path() + QStringLiteral("/") + QString(200, u'e') + QStringLiteral("/") + QString(200, u'f');
        // Two names of 200 characters make a path of more than 402, which separates a limit on
        // single names from one on the whole path.
        QVERIFY(QDir().mkpath(folder));
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(folder);
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        // The file shows that the long path was used whole for writing and not shortened on the
        // way.
        QVERIFY(QFileInfo(folder + QStringLiteral("/a.jpg")).isFile());
    }

    void metadataControlsFollowTheSettingsAndMakeTheJob() {
        TForm2& batch = create([](SettingsStore& s) {
            s.write(keys::meta, 1);
            s.write(keys::srgb, true);
        });
        batch.show();
        auto* meta = child<QComboBox>(batch, "MetaComboBox");
        auto* srgb = child<QCheckBox>(batch, "SrgbCheckBox");
        QCOMPARE(meta->count(), 4);
        QCOMPARE(meta->currentIndex(), 1);
        QVERIFY(srgb->isChecked());
        batch::Job job = batch.jobFromControls(QString(), 1, false);
        // Row 1 of the list stands for AllButGps and row 3, used below, for None. The enums are
        // compared as integers so that a failure prints both numbers.
        QCOMPARE(int(job.keep), int(MetaKeep::AllButGps));
        QVERIFY(job.toSrgb);

        meta->setCurrentIndex(3);
        // As with the other lists, choosing from code has to be followed by the signal a user's
        // choice would send.
        emit meta->activated(3);
        srgb->click();
        QCOMPARE(settings_->read(keys::meta), 3);
        QCOMPARE(settings_->read(keys::srgb), false);
        // Built again after the changes, because the earlier job keeps its old values.
        job = batch.jobFromControls(QString(), 1, false);
        QCOMPARE(int(job.keep), int(MetaKeep::None));
        QVERIFY(!job.toSrgb);
    }

    void fileListShowsRemovesClearsAndTakesDrops() {
        TForm2& batch = create();
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        writeFile(in + QStringLiteral("a.jpg"), Bytes(3000, 1));
        writeFile(in + QStringLiteral("sub/b.png"), Bytes(10, 1));
        // The last path names no file. It is still listed, and its size cell says that the size is
        // unknown.
        batch.appendFiles({in + "a.jpg", in + "sub/b.png", in + "gone.jpg"});
        auto* view = child<QTreeView>(batch, "FileListView");
        const QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(child<QLabel>(batch, "sPanel23")->text(), QStringLiteral("3"));
        const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
        QCOMPARE(cell(0, 0), QStringLiteral("a.jpg"));
        QCOMPARE(cell(0, 1), QDir::toNativeSeparators(work_->path() + QStringLiteral("/in")));
        // Sizes are rounded up to whole KB: 3000 bytes are 2.93 KB and show as 3, and 10 bytes
        // show as 1, not 0.
        QCOMPARE(cell(0, 2), QStringLiteral("3 KB"));
        QCOMPARE(cell(1, 2), QStringLiteral("1 KB"));
        QCOMPARE(cell(2, 2), text(batch_texts::kSizeUnknown));

        // Remove the selected rows (the first and the last), then clear.
        auto* remove = child<QPushButton>(batch, "RemoveFilesButton");
        QVERIFY(!remove->isEnabled());
        // Select adds to the selection without clearing it, and Rows extends it over the columns,
        // so after the next line rows 0 and 2 are both selected.
        view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(remove->isEnabled());
        remove->click();
        // The two rows are not neighbours: taking out row 0 first moves row 2 to 1, so a removal
        // that did not allow for the shift would drop the wrong file or miss one.
        QCOMPARE(batch.fileList(), QStringList{in + "sub/b.png"});
        QCOMPARE(child<QLabel>(batch, "sPanel23")->text(), QStringLiteral("1"));
        child<QPushButton>(batch, "ClearFilesButton")->click();
        QVERIFY(batch.fileList().isEmpty());
        QCOMPARE(child<QLabel>(batch, "sPanel23")->text(), QStringLiteral("0"));
        QVERIFY(!child<QPushButton>(batch, "GO_BUTTON")->isEnabled());

        // Files dropped on the window are added; folders among them are not.
        QMimeData data;
        // The dropped folder does contain a picture, so the check below also shows that a drop
        // does not search folders.
        data.setUrls({QUrl::fromLocalFile(in + "a.jpg"), QUrl::fromLocalFile(in + "sub")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the local mime data outlives both events. The enter
        // event has to be accepted, or a real drag would never offer the drop.
        QApplication::sendEvent(&batch, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&batch, &drop);
        QCOMPARE(batch.fileList(), QStringList{in + "a.jpg"});
        QVERIFY(child<QPushButton>(batch, "GO_BUTTON")->isEnabled());
    }

    void estimateConvertsASampleAndSaysItIsAnEstimate() {
        TForm2& batch = create();
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            files << in + QStringLiteral("p%1.jpg").arg(i);
            // A different seed for each file gives ten different pictures, so the sample does not
            // match the rest by being identical to it.
            writeFile(files.last(), encodeJpeg(test::makePhotoLikePicture(160, 120, std::uint32_t(i + 1)), {95, false}));
        }
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(work_->path() + QStringLiteral("/out"));
        batch.appendFiles(files);
        auto* label = child<QLabel>(batch, "EstimateLabel");
        QCOMPARE(label->text(), text(batch_texts::kEstimateNone));
        child<QPushButton>(batch, "EstimateButton")->click();
        // The estimate is made in the background, hence the wait. The text has to say how many
        // files were sampled, here 6 of 10.
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("estimated from 6 of 10")), 20000);
        // Near what a real run writes, and nothing written where the run would write.
        const qint64 estimated = label->text().section(u' ', 3, 3).toLongLong();
        // The output folder must not even have been created, since an estimate may be asked for
        // before the user has settled on a folder.
        QVERIFY(!QFileInfo::exists(work_->path() + QStringLiteral("/out")));
        // Adds up what a full run at quality 76 would write, encoding all ten files the way the
        // run does.
        qint64 actual = 0;
        for (const QString& file : files)
            actual += qint64(encodeJpeg(loadPicture(file), {76, false}).size());
        // Allows 30 percent either way, in integers, multiplying before dividing to keep
        // precision. For 100000 actual bytes the estimate must lie between 70000 and 130000, that
        // is from 69 to 126 KB.
        QVERIFY2(estimated * 1024 > actual * 7 / 10 && estimated * 1024 < actual * 13 / 10,
                 qPrintable(QStringLiteral("%1 KB for %2 bytes").arg(estimated).arg(actual)));
        // A changed list drops the estimate.
        batch.appendFiles({files.first()});
        // Even adding a file that is already listed counts as a change to the list.
        QCOMPARE(label->text(), text(batch_texts::kEstimateNone));
    }

    void existingOutputsAreReplacedOnlyWhenTheUserSaysSo() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        writeFile(in + QStringLiteral("a.jpg"), encodeJpeg(test::makePhotoLikePicture(60, 40, 1), {90, false}));
        writeFile(in + QStringLiteral("b.jpg"), encodeJpeg(test::makePhotoLikePicture(60, 40, 2), {90, false}));
        const QString out = work_->path() + QStringLiteral("/out");
        // Stands in the place where a.jpg will be written once the suffix is "small": a hyphen
        // joins the suffix to the base name. Its three bytes are easy to recognise if they
        // survive.
        writeFile(out + QStringLiteral("/a-small.jpg"), Bytes{'o', 'l', 'd'});
        // Typed, not browsed: the export folder field takes text.
        auto* folder = child<QLineEdit>(batch, "sDirectoryEdit1");
        QVERIFY(!folder->isReadOnly());
        folder->clear();
        // Key presses and not setText(), to go the way of a user; the stored folder must equal the
        // whole text after the last key.
        QTest::keyClicks(folder, out);
        QCOMPARE(settings_->read(keys::outputdir), out);
        QTest::keyClicks(child<QLineEdit>(batch, "SuffixEdit"), QStringLiteral("small"));
        QCOMPARE(settings_->read(keys::suffix), QStringLiteral("small"));
        child<QCheckBox>(batch, "KeepDatesCheckBox")->click();
        QVERIFY(settings_->read(keys::keepdates));
        batch.appendFiles({in + "a.jpg", in + "b.jpg"});
        // True as long as the earlier output is untouched. It is false for a missing file as well,
        // so a deletion would be noticed too.
        const auto oldBytes = [&] {
            QFile file(out + QStringLiteral("/a-small.jpg"));
            return file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray("old");
        };

        // Cancel: nothing runs. Skip existing: only b is written. Replace: a too.
        const struct {
            // The index of the button pressed: 0 replaces, 1 skips, 2 cancels, and -1 is the box
            // closed without a choice.
            int answer;
            bool runs;
            bool replaced;
        } answers[] = {{2, false, false}, {-1, false, false}, {1, true, false}, {0, true, true}};
        // Replace comes last because it destroys the old bytes that the three earlier cases check
        // for.
        for (const auto& a : answers) {
            // Removed in each round so that its presence afterwards proves that this round ran.
            // The last round writes it again, and the date check after the loop needs it.
            QFile::remove(out + QStringLiteral("/b-small.jpg"));
            prompts_->chooseAnswers = {a.answer};
            // The recorder keeps the entries of earlier rounds, so the test looks for exactly one
            // more question.
            const int asked = prompts_->count("choose");
            child<QPushButton>(batch, "GO_BUTTON")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
            QCOMPARE(prompts_->count("choose"), asked + 1);
            QCOMPARE(prompts_->lastButtons, (QStringList{"Replace", "Skip existing", "Cancel"}));
            QCOMPARE(QFileInfo::exists(out + QStringLiteral("/b-small.jpg")), a.runs);
            QCOMPARE(!oldBytes(), a.replaced);
            QCOMPARE(prompts_->count("error"), 0);
        }
        // The kept date.
        QCOMPARE(QFileInfo(out + QStringLiteral("/b-small.jpg")).lastModified(), QFileInfo(in + "b.jpg").lastModified());
        // A suffix that is no part of a name is refused before anything runs.
        QTest::keyClicks(child<QLineEdit>(batch, "SuffixEdit"), QStringLiteral("/x"));
        // The field now reads "small/x", and the slash would lead into another folder.
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QCOMPARE(prompts_->messages("error"), QStringList{text(batch_texts::kSuffixRefused)});
    }

    void runShowsProgressAndTheClosingMessages() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        writeFile(in + QStringLiteral("a.jpg"), encodeJpeg(test::makePhotoLikePicture(200, 150, 1), {90, false}));
        // A PNG source that has to come out as b.jpg, since the chosen output format sets the
        // extension.
        writeFile(in + QStringLiteral("b.png"), encodePng(test::makeGradientPicture(120, 90)));
        writeFile(in + QStringLiteral("c.jpg"), encodeJpeg(test::makePhotoLikePicture(90, 90, 2), {90, false}));
        const QString exportFolder = work_->path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(exportFolder));
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(exportFolder);
        batch.appendFiles({in + "a.jpg", in + "b.png", in + "c.jpg"});

        auto* panel = child<QWidget>(batch, "ProgressPanel");
        child<QPushButton>(batch, "GO_BUTTON")->click();
        // The click returns while the run is still going, so the panel can be seen and the wait
        // below has something to wait for.
        QVERIFY(panel->isVisible());
        QVERIFY(batch.run().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        QVERIFY(!panel->isVisible());
        QVERIFY(!batch.run().isRunning());
        QCOMPARE(child<QLabel>(batch, "sLabel4")->text(), QStringLiteral("Progress: 3/2"));
        QCOMPARE(child<QLabel>(batch, "label_status")->text(), QStringLiteral("Compression in completed with 0 errors"));
        QVERIFY(child<QLabel>(batch, "sLabel12")->text().startsWith(QStringLiteral("Total compression ratio: ")));
        // The time is part of the compared text, so this counts on three small pictures taking
        // less than a second.
        QCOMPARE(prompts_->messages("information"), QStringList{"Done 3 pictures in 00 sec."});
        QCOMPARE(QDir(exportFolder).entryList(QDir::Files), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
        // The same bytes as the command line's batch gives for this job: the decoded file encoded
        // baseline at the slider's quality.
        QFile written(exportFolder + QStringLiteral("/a.jpg"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Decodes and encodes the source here with the quality the slider has by default, 76, and
        // compares every byte, so a changed encoder setting in the run shows up.
        const Bytes expected = encodeJpeg(loadPicture(in + QStringLiteral("a.jpg")), {76, false});
        QCOMPARE(written.readAll(), QByteArray(reinterpret_cast<const char*>(expected.data()), qsizetype(expected.size())));
        // A run without errors leaves no log behind.
        QVERIFY(!QFile::exists(program_->filePath("error.log")));

        // A failing file: the question about the log, which opens it on Yes.
        writeFile(in + QStringLiteral("d.jpg"), Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0});
        batch.appendFiles({in + "d.jpg"});
        prompts_->questionAnswers = {true};
        prompts_->chooseAnswers = {1}; // the outputs of a, b and c exist: skip them
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        const QString line = QStringLiteral("[ERROR][NOT GIF!]") + in + QStringLiteral("d.jpg");
        QFile log(program_->filePath("error.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The whole log is compared: one line for the one failure, ended by a carriage return and
        // a line feed, with nothing about the skipped files.
        QCOMPARE(log.readAll(), (line + QStringLiteral("\r\n")).toUtf8());
        // The closing text counts all four files, including the three skipped and the one that
        // failed.
        QCOMPARE(prompts_->messages("question"),
                 QStringList{batch::closingText(QStringLiteral("4"), QStringLiteral("00 sec."), true)});
        QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(program_->filePath("error.log"))});
    }

    void namesThatAreNotUtf8PassThroughTheDirectorySearchAndTheRun() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        // The bytes E9 and E0 are accented letters in Latin-1 but invalid in UTF-8 at these
        // places. The name is kept as bytes, since building it from text would already encode it
        // properly.
        const QByteArray folder = QFile::encodeName(work_->path()) + "/d\xe9j\xe0";
        // Made with system calls here and for the file below, so that the names reach the disk
        // exactly as written.
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const QByteArray source = folder + "/caf\xe9.png";
        const Bytes png = encodePng(test::makeGradientPicture(16, 12));
        const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, png.data(), png.size()), ssize_t(png.size()));
        ::close(fd);
        const QString exportFolder = work_->path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(exportFolder));
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(exportFolder);

        const QStringList roots = {work_->path()};
        // Hands the search result over without the directory window. The searched roots go with
        // it, because the run needs them to work out which subfolders to recreate.
        batch.takeSearchResult(batch::searchFolders(roots), roots);
        QCOMPARE(batch.fileList().size(), 1);
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        QCOMPARE(prompts_->messages("information"), QStringList{"Done 1 pictures in 00 sec."});
        // Mirrored below the searched folder, every byte of both names kept.
        const QByteArray output = QFile::encodeName(exportFolder) + "/d\xe9j\xe0/caf\xe9.jpg";
        struct stat st {};
        // Looked up by its raw bytes: if the name had been converted to valid text anywhere
        // between search and writing, the output would carry other bytes and this call would fail.
        QCOMPARE(::stat(output.constData(), &st), 0);
        ::unlink(output.constData());
        ::rmdir((QFile::encodeName(exportFolder) + "/d\xe9j\xe0").constData());
        ::unlink(source.constData());
        ::rmdir(folder.constData());
    }

    void unwritableErrorLogIsReportedAndTheRunStillEnds() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        // A folder where the log goes cannot be replaced by a file.
        QVERIFY(QDir().mkpath(program_->filePath("error.log")));
        const QString bad = work_->path() + QStringLiteral("/bad.png");
        // The content has no PNG signature, so decoding fails and the run has an error it must try
        // to log.
        writeFile(bad, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(work_->path());
        batch.appendFiles({bad});
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        // The failed log is reported once by itself, and its text has to name the file so that the
        // user knows what could not be written.
        QCOMPARE(prompts_->count("error"), 1);
        QVERIFY(prompts_->messages("error").first().contains(QStringLiteral("error.log")));
        QCOMPARE(prompts_->count("question"), 1); // the closing message still comes
        QVERIFY(!child<QWidget>(batch, "ProgressPanel")->isVisible());
        QVERIFY(!batch.run().isRunning());
        // The folder in the way must still be there; it may not be removed to make room for the
        // log.
        QVERIFY(QFileInfo(program_->filePath("error.log")).isDir());
    }

    void cancelDuringTheLoopShowsAbortedAndHidesThePanel() {
        TForm2& batch = create([](SettingsStore& s) { s.write(keys::openexport, false); });
        batch.show();
        const QString in = work_->path() + QStringLiteral("/in/");
        QStringList files;
        // Forty larger pictures keep the run busy long enough for the cancel to arrive while files
        // are still waiting.
        for (int i = 0; i < 40; ++i) {
            files << in + QStringLiteral("p%1.jpg").arg(i);
            writeFile(files.last(), encodeJpeg(test::makePhotoLikePicture(600, 400, std::uint32_t(i)), {90, false}));
        }
        const QString exportFolder = work_->path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(exportFolder));
        child<QLineEdit>(batch, "sDirectoryEdit1")->setText(exportFolder);
        batch.appendFiles(files);
        // The window is the context object, so the connection ends with it. The first report of
        // progress queues the click through a zero timer, which lets the run finish sending its
        // signal before it is cancelled.
        QObject::connect(&batch.run(), &batch::BatchRun::progressed, &batch, [&batch](const batch::Progress& p) {
            if (p.index == 0)
                QTimer::singleShot(0, child<QPushButton>(batch, "button_abort"), &QPushButton::click);
        });
        child<QPushButton>(batch, "GO_BUTTON")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!batch.run().isActive(), 30000);
        // One warning takes the place of the closing message, so neither the summary nor the
        // question about the log may follow.
        QCOMPARE(prompts_->messages("warning"), QStringList{"Aborted by user."});
        QCOMPARE(prompts_->count("information") + prompts_->count("question"), 0);
        QVERIFY(!child<QWidget>(batch, "ProgressPanel")->isVisible());
        QVERIFY(!batch.run().isRunning());
        // A run stops being active before its workers have ended, as each may still be busy with a
        // picture. Waiting for zero keeps them from writing while the files are counted and the
        // folders removed.
        QTRY_COMPARE_WITH_TIMEOUT(batch.run().runningWorkers(), 0, 30000);
        // Fewer outputs than inputs shows that the cancel really stopped the work and did not just
        // hide the panel.
        QVERIFY(QDir(exportFolder).entryList(QDir::Files).size() < 40);
    }
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"

/*
 * Builds the modal options dialog and carries values between its controls and the settings store.
 * The controls are made once, in the constructor, and FormShow() refills them from the store
 * whenever the program shows the window. Ok writes the controls back together and then calls
 * applySettings, while Cancel leaves them unwritten. The language choice and the send-to entry do
 * not wait for Ok but act as soon as they are used. Reset empties the store and leaves through
 * reject(), which keeps Ok's writes out of the emptied store, before it asks the program to end.
 */
#include "ui/options/options_window.h"

#include "core/app_paths.h"
#include "core/encoder_settings.h"
#include "core/export_folder.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/shell_services.h"
#include "i18n/language_file.h"
#include "ui/common/control_registry.h"
#include "ui/common/metadata_choice.h"
#include "ui/common/prompts.h"
#include "ui/common/stamp_settings.h"
#include "ui/options/directory_edit.h"
#include "ui/options/options_texts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QGridLayout>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace vistrel {

namespace {

// The client size at design; the window grows when its texts need more room.
constexpr QSize kDesignSize(433, 214);

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns the button it was given, so the call can wrap build.make() in one expression. The
// expanding width lets the buttons of a row share its whole length.
QToolButton* textButton(QToolButton* button) {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Only a reference to the settings is kept, so the store must outlive the window. No setting is
// read here: the controls get their values when the window is shown.
TForm3::TForm3(SettingsStore& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(text(options_texts::kCaption));
    // Naming the hints replaces the default set, which leaves a title and a close button in the
    // title bar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
}

// Runs once, from the constructor. FormShow() and the click handlers use the control pointers set
// here without testing them, so a control they touch has to be created in this method.
void TForm3::buildControls() {
    using namespace options_texts;
    ControlBuilder build(this, QString::fromLatin1(window_tags::kOptions));
    build.record(this); // the window's title
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    sPageControl1 = build.make<QTabWidget>(this, "sPageControl1");
    // The stretch of 1 gives spare height to the tabs, and the button bar below keeps its own
    // height.
    column->addWidget(sPageControl1, 1);

    // "Environment"
    auto* environment = build.tab(sPageControl1, new QWidget, "sTabSheet1", text(kEnvironment));
    auto* environmentColumn = new QVBoxLayout(environment);
    environmentColumn->setContentsMargins(8, 6, 8, 6);
    environmentColumn->setSpacing(3);
    sCheckBox1 = build.make<QCheckBox>(environment, "sCheckBox1", text(kProgressive));
    sCheckBox2 = build.make<QCheckBox>(environment, "sCheckBox2", text(kFullScreen));
    sCheckBox3 = build.make<QCheckBox>(environment, "sCheckBox3", text(kNoUpdateInfo));
    sCheckBox4 = build.make<QCheckBox>(environment, "sCheckBox4", text(kClasicView));
    AskQuitCheckBox = build.make<QCheckBox>(environment, "AskQuitCheckBox", text(kAskQuit));
    LivePreviewCheckBox = build.make<QCheckBox>(environment, "LivePreviewCheckBox", text(kLivePreview));
    for (QCheckBox* box : {sCheckBox1, sCheckBox2, sCheckBox3, sCheckBox4, AskQuitCheckBox, LivePreviewCheckBox})
        environmentColumn->addWidget(box);
    auto* languageRow = new QHBoxLayout;
    sLabel1 = build.make<QLabel>(environment, "sLabel1", text(kLanguage));
    sComboBox1 = build.make<QComboBox>(environment, "sComboBox1");
    sComboBox1->setEditable(false);
    sComboBox1->setMinimumWidth(120);
    // A buddy lets a shortcut letter marked in the label's text move the focus to the list.
    sLabel1->setBuddy(sComboBox1);
    sPanel2 = build.make<QLabel>(environment, "sPanel2", text(kCredit));
    sPanel2->setFrameShape(QFrame::StyledPanel);
    sPanel2->setAlignment(Qt::AlignCenter);
    languageRow->addWidget(sLabel1);
    languageRow->addWidget(sComboBox1);
    languageRow->addWidget(sPanel2, 1);
    environmentColumn->addLayout(languageRow);
    // What outputs keep of a photo's metadata, and its colours made sRGB.
    auto* metadataRow = new QHBoxLayout;
    MetaLabel = build.make<QLabel>(environment, "MetaLabel", QString::fromUtf8(metadata_choice_texts::kLabel));
    MetaComboBox = build.make<QComboBox>(environment, "MetaComboBox");
    recordMetadataChoices(build, MetaComboBox);
    MetaLabel->setBuddy(MetaComboBox);
    SrgbCheckBox = build.make<QCheckBox>(environment, "SrgbCheckBox", QString::fromUtf8(metadata_choice_texts::kSrgb));
    metadataRow->addWidget(MetaLabel);
    metadataRow->addWidget(MetaComboBox);
    metadataRow->addWidget(SrgbCheckBox, 1);
    environmentColumn->addLayout(metadataRow);
    auto* buttonRow = new QHBoxLayout;
    sSpeedButton3 = textButton(build.make<QToolButton>(environment, "sSpeedButton3", text(kSendTo)));
    sSpeedButton1 = textButton(build.make<QToolButton>(environment, "sSpeedButton1", text(kCopyrightSetup)));
    buttonRow->addWidget(sSpeedButton3);
    buttonRow->addWidget(sSpeedButton1);
    environmentColumn->addLayout(buttonRow);
    // Takes up the spare height, so the rows stay together at the top of the tab.
    environmentColumn->addStretch(1);

    // "Directory settings"
    auto* directories = build.tab(sPageControl1, new QWidget, "sTabSheet2", text(kDirectories));
    auto* directoryColumn = new QVBoxLayout(directories);
    directoryColumn->setContentsMargins(8, 6, 8, 6);
    directoryColumn->setSpacing(3);
    // Makes one titled group with a folder field in it and adds it to the tab. The caption is also
    // the title of the field's folder dialog, so the user sees which folder is being picked. The
    // pair it returns is unpacked into the members by std::tie.
    const auto folderField = [&](const char* groupName, const char* caption, const char* editName) {
        auto* group = build.make<QGroupBox>(directories, groupName, text(caption));
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(6, 2, 6, 4);
        auto* edit = build.make<DirectoryEdit>(group, editName);
        edit->setDialogTitle(text(caption));
        row->addWidget(edit);
        directoryColumn->addWidget(group);
        return std::pair{group, edit};
    };
    std::tie(sGroupBox2, sDirectoryEdit1) = folderField("sGroupBox2", kTempDirectory, "sDirectoryEdit1");
    std::tie(sGroupBox1, sDirectoryEdit2) = folderField("sGroupBox1", kOutputDirectory, "sDirectoryEdit2");
    std::tie(sGroupBox52, sDirectoryEdit3) = folderField("sGroupBox52", kPluginsDirectory, "sDirectoryEdit3");
    sDirectoryEdit3->setEnabled(false);
    directoryColumn->addStretch(1);

    // "JPEG encoder"
    auto* encoder = build.tab(sPageControl1, new QWidget, "sTabSheet3", text(kEncoder));
    auto* encoderColumn = new QVBoxLayout(encoder);
    encoderColumn->setContentsMargins(8, 6, 8, 6);
    encoderColumn->setSpacing(3);
    OptimizeCheckBox = build.make<QCheckBox>(encoder, "OptimizeCheckBox", text(kOptimize));
    encoderColumn->addWidget(OptimizeCheckBox);
    auto* subsamplingRow = new QHBoxLayout;
    SubsamplingLabel = build.make<QLabel>(encoder, "SubsamplingLabel", text(kSubsampling), text(kSubsamplingHint));
    SubsamplingComboBox = build.make<QComboBox>(encoder, "SubsamplingComboBox");
    SubsamplingComboBox->setEditable(false);
    // Each item carries its setting number as data. FormShow() searches by that number and Ok
    // stores it, so the order of the list can change without changing the meaning of a stored
    // setting.
    for (const ChromaSubsampling s : kChromaSubsamplings)
        SubsamplingComboBox->addItem(QString::fromLatin1(subsamplingLabel(s)), subsamplingSetting(s));
    SubsamplingLabel->setBuddy(SubsamplingComboBox);
    subsamplingRow->addWidget(SubsamplingLabel);
    subsamplingRow->addWidget(SubsamplingComboBox);
    subsamplingRow->addStretch(1);
    encoderColumn->addLayout(subsamplingRow);
    BestSubsamplingCheckBox =
        build.make<QCheckBox>(encoder, "BestSubsamplingCheckBox", text(kBestSubsampling), text(kBestSubsamplingHint));
    encoderColumn->addWidget(BestSubsamplingCheckBox);
    // The other encoders' effort: a visible trade of time for size.
    auto* others = build.make<QGroupBox>(encoder, "OtherEncodersGroup", text(kOtherEncoders));
    auto* othersGrid = new QGridLayout(others);
    othersGrid->setContentsMargins(6, 2, 6, 4);
    // Adds a label and a spin box as one grid row and returns the box. It captures by reference
    // and is used only within this method, while the grid pointer is in scope.
    const auto effortRow = [&](int row, const char* labelName, const char* caption, const char* hint,
                               const char* boxName, int low, int high) {
        auto* label = build.make<QLabel>(others, labelName, text(caption), text(hint));
        auto* box = build.make<QSpinBox>(others, boxName);
        // The range also guards what FormShow() loads, because a spin box pulls a value into its
        // range: a stored AVIF speed of 15 shows as 10, and Ok then stores 10.
        box->setRange(low, high);
        label->setBuddy(box);
        othersGrid->addWidget(label, row, 0);
        othersGrid->addWidget(box, row, 1);
        return box;
    };
    AvifSpeedSpinBox = effortRow(0, "AvifSpeedLabel", kAvifSpeed, kAvifSpeedHint, "AvifSpeedSpinBox", 0, 10);
    JxlEffortSpinBox = effortRow(1, "JxlEffortLabel", kJxlEffort, kJxlEffortHint, "JxlEffortSpinBox", 1, 9);
    // Column 2 is empty and takes the spare width, which keeps the boxes next to their labels.
    othersGrid->setColumnStretch(2, 1);
    encoderColumn->addWidget(others);
    encoderColumn->addStretch(1);

    // The bottom bar.
    auto* bottom = new QHBoxLayout;
    sSpeedButton11 = textButton(build.make<QToolButton>(this, "sSpeedButton11", text(kOk)));
    sSpeedButton10 = textButton(build.make<QToolButton>(this, "sSpeedButton10", text(kCancel)));
    sSpeedButton2 = textButton(build.make<QToolButton>(this, "sSpeedButton2", text(kReset)));
    bottom->addWidget(sSpeedButton11);
    bottom->addWidget(sSpeedButton10);
    bottom->addWidget(sSpeedButton2);
    column->addLayout(bottom);

    // clicked() carries a checked flag; the handlers take no argument, so Qt drops it.
    connect(sSpeedButton11, &QToolButton::clicked, this, &TForm3::sSpeedButton11Click);
    connect(sSpeedButton10, &QToolButton::clicked, this, &TForm3::sSpeedButton10Click);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TForm3::sSpeedButton2Click);
    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm3::sSpeedButton1Click);
    connect(sSpeedButton3, &QToolButton::clicked, this, &TForm3::sSpeedButton3Click);
    // Only a choice by the user stores the language, not the filling of the list.
    connect(sComboBox1, &QComboBox::activated, this, &TForm3::sComboBox1Change);

    // The hint is asked for after the layouts are filled, since it is computed from them. The
    // larger value wins on each side: a hint of 500 by 200 gives a window of 500 by 214.
    const QSize needed = sizeHint().expandedTo(kDesignSize);
    resize(needed);
}

// The folder name is appended directly, so programFolder() has to end with a separator. FormShow()
// and the reset both take the default from here, which keeps them in step.
QString TForm3::defaultTempFolder() {
    return paths::programFolder() + QLatin1String(options_texts::kTempFolder);
}

// A spontaneous show event comes from the window system, for example when a minimized window is
// restored. Loading the settings then would overwrite changes the user has not yet confirmed, so
// only a show by the program does it. The fill comes before the base class handles the event.
void TForm3::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// Brings the controls to the stored state, so edits left behind by an earlier Cancel do not
// reappear.
void TForm3::FormShow() {
    sPageControl1->setCurrentIndex(0);
    // The same window can be shown again, and addItems() below appends; without the clearing, each
    // show would list the languages once more.
    sComboBox1->clear();
    sCheckBox2->setChecked(settings_.read(keys::fs, false));
    sCheckBox1->setChecked(settings_.read(keys::progressive, true));
    sCheckBox3->setChecked(settings_.read(keys::prompt, false));
    sCheckBox4->setChecked(settings_.read(keys::clasic, true));
    AskQuitCheckBox->setChecked(settings_.read(keys::askquit));
    LivePreviewCheckBox->setChecked(settings_.read(keys::livepreview));
    fillMetadataChoice(MetaComboBox, settings_.read(keys::meta));
    SrgbCheckBox->setChecked(settings_.read(keys::srgb));
    OptimizeCheckBox->setChecked(settings_.read(keys::optimize));
    BestSubsamplingCheckBox->setChecked(settings_.read(keys::bestsubsampling));
    AvifSpeedSpinBox->setValue(settings_.read(keys::avifspeed));
    JxlEffortSpinBox->setValue(settings_.read(keys::jxleffort));
    // findData() gives -1 for a number not in the list. The lower bound of 0 then selects the
    // first entry, so Ok has item data to store.
    SubsamplingComboBox->setCurrentIndex(std::max(
        0, SubsamplingComboBox->findData(subsamplingSetting(subsamplingFromSetting(settings_.read(keys::subsampling))))));
    sComboBox1->addItems(i18n::listedLanguages(paths::languageFolders()));
    // The match is exact and minds case: "english" does not find "English". A language missing
    // from the list gives -1, which leaves the list without a selection and the stored setting as
    // it is. Setting the index from code does not emit activated(), so nothing is written here.
    sComboBox1->setCurrentIndex(
        sComboBox1->findText(settings_.read(keys::lang, QString::fromUtf8(keys::kDefaultLanguage)),
                             Qt::MatchExactly | Qt::MatchCaseSensitive));
    const QString tempdir = settings_.read(keys::tempdir, QString());
    // An empty stored text counts as no choice and shows the default folder. Ok writes whatever
    // the field shows, so after it the default is stored as an explicit path.
    sDirectoryEdit1->setText(tempdir.isEmpty() ? defaultTempFolder() : tempdir);
    sDirectoryEdit2->setText(
        settings_.read(keys::outputdir, paths::platformFolder(paths::kOptionsOutputDir)));
}

// Stores what the tabs show, changed or not. The language is absent because sComboBox1Change() has
// stored it already.
void TForm3::sSpeedButton11Click() {
    settings_.write(keys::progressive, sCheckBox1->isChecked());
    settings_.write(keys::fs, sCheckBox2->isChecked());
    settings_.write(keys::prompt, sCheckBox3->isChecked());
    settings_.write(keys::clasic, sCheckBox4->isChecked());
    settings_.write(keys::askquit, AskQuitCheckBox->isChecked());
    settings_.write(keys::livepreview, LivePreviewCheckBox->isChecked());
    settings_.write(keys::meta, metadataChoiceValue(MetaComboBox));
    settings_.write(keys::srgb, SrgbCheckBox->isChecked());
    settings_.write(keys::optimize, OptimizeCheckBox->isChecked());
    settings_.write(keys::bestsubsampling, BestSubsamplingCheckBox->isChecked());
    settings_.write(keys::subsampling, SubsamplingComboBox->currentData().toInt());
    settings_.write(keys::avifspeed, AvifSpeedSpinBox->value());
    settings_.write(keys::jxleffort, JxlEffortSpinBox->value());
    settings_.write(keys::outputdir, sDirectoryEdit2->text());
    settings_.write(keys::tempdir, sDirectoryEdit1->text());
    // Called after the last write, so that whatever it reads from the store is the new state. The
    // action is tested first because it may be unset.
    if (actions_.applySettings)
        actions_.applySettings();
    accept();
}

// Writes nothing. A language picked while the window was open stays, since it was stored at the
// moment of choice.
void TForm3::sSpeedButton10Click() {
    reject();
}

void TForm3::sComboBox1Change() {
    // Without a selection the current text is empty, and an empty language name must not replace
    // the stored one.
    if (sComboBox1->currentIndex() < 0)
        return;
    // The name is stored before loadTexts runs, so the callback finds the new language in the
    // settings.
    settings_.write(keys::lang, sComboBox1->currentText());
    if (actions_.loadTexts)
        actions_.loadTexts();
}

// The options window stays open, and its unsaved changes are neither stored nor dropped by this
// call.
void TForm3::sSpeedButton1Click() {
    if (actions_.copyrightSetup)
        actions_.copyrightSetup();
}

void TForm3::sSpeedButton2Click() {
    using namespace options_texts;
    // Asked before anything is touched: a refusal leaves both the controls and the store as they
    // were.
    if (!prompts().question(this, text(kResetQuestion)))
        return;
    sDirectoryEdit2->setText(paths::platformFolder(paths::kResetOutputDir));
    sDirectoryEdit1->setText(defaultTempFolder());
    // From here on the handler changes controls only. Setting them from code stores nothing, as
    // the writes sit in the Ok and language handlers.
    settings_.deleteAll();
    sCheckBox1->setChecked(true);
    AskQuitCheckBox->setChecked(keys::askquit.fallback);
    LivePreviewCheckBox->setChecked(keys::livepreview.fallback);
    AvifSpeedSpinBox->setValue(keys::avifspeed.fallback);
    JxlEffortSpinBox->setValue(keys::jxleffort.fallback);
    for (QCheckBox* box : {sCheckBox2, sCheckBox3, sCheckBox4, SrgbCheckBox})
        box->setChecked(false);
    // The enum value is used as a list index, so the list has to keep its entries in the enum's
    // order.
    MetaComboBox->setCurrentIndex(int(MetaKeep::All));
    // The font record is a file of its own, removed separately from the settings. If it does not
    // exist, remove() just returns false, and the reset goes on.
    QFile::remove(fontRecordPath());
    sPageControl1->setCurrentIndex(0);
    prompts().information(this, text(kResetClosing));
    // Closing through Ok's path would write the control values back into the store just emptied.
    // The window is closed first, and the program is asked to end after that.
    reject();
    if (actions_.endProgram)
        actions_.endProgram();
}

// Works at once and apart from the settings, so a later Cancel does not take the entry back. The
// entry is given the program's name, the path of the running executable and its folder.
void TForm3::sSpeedButton3Click() {
    shell::writeSendToEntry(shell::sendToFolder(), QString::fromUtf8(texts::kProgramName),
                            QCoreApplication::applicationFilePath(), paths::executableFolder());
    prompts().information(this, text(options_texts::kDone));
}

} // namespace vistrel

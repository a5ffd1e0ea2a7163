#include "ui/batch/batch_window.h"
#include "core/format_registry.h"

#include "batch/effect_entries.h"
#include "core/encode_format.h"
#include "core/encoder_settings.h"
#include "core/export_folder.h"
#include "ui/common/shell_services.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/batch/batch_file_model.h"
#include "ui/batch/batch_texts.h"
#include "ui/batch/directory_window.h"
#include "ui/batch/effect_window.h"
#include "ui/batch/run_panel.h"
#include "ui/batch/spin_field.h"
#include "ui/common/control_registry.h"
#include "ui/common/metadata_choice.h"
#include "ui/common/modal_dialog.h"
#include "ui/common/prompts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace vistrel {

namespace {

// The least size of the window's inside. In fitToScreen the controls' size hint can raise it and
// the screen's room can lower it.
constexpr QSize kClientSize(343, 340);
// What the window system adds around a window, at most (used before the frame is known).
constexpr int kFrameAllowance = 16;
constexpr int kTitleAllowance = 48;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void makeBold(QLabel* label) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
}

// The layout installs itself on the parent, which owns it from then on, so callers only add to it.
QVBoxLayout* tightColumn(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    return layout;
}

} // namespace

// The order matters. RunPanel is made before the button loop, which thereby also reaches any push
// buttons inside it, and before connectControls, which connects to it. formCreate comes last
// because it relies on the connections: setSpinFromStore stores a corrected size through the
// field's change signal.
TForm2::TForm2(SettingsStore& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(text(batch_texts::kBatchCaption));
    // Modeless, on top, single fixed border, minimize but no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);

    buildJobControls();
    runPanel_ = new RunPanel(this);
    // Enter never clicks a button of its own accord (it would replace the file list by
    // "Open files"); a button acts when clicked or when it has the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connectControls();
    fitToScreen();
    formCreate();
}

TForm2::~TForm2() = default;

// May be called again: the old directory window is disconnected first. Otherwise a second call
// with the same window would connect it twice, and each search would run takeSearchResult two
// times.
void TForm2::setCompanions(const BatchCompanions& companions) {
    if (companions_.directories)
        disconnect(companions_.directories, nullptr, this, nullptr);
    companions_ = companions;
    if (companions_.directories)
        connect(companions_.directories, &TForm7::filesFound, this, &TForm2::takeSearchResult);
}

// Values set here do not reach the store, because connectControls runs later. formCreate and
// formShow then replace these defaults with the stored values.
void TForm2::buildJobControls() {
    using namespace batch_texts;
    ControlBuilder build(this, QString::fromLatin1(window_tags::kBatch));
    build.record(this); // the window's title
    // The controls lie in a scroll area, which scrolls only where the screen has less room than
    // they need (a small screen, a large scale factor).
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BatchScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area. Controls created
    // with the window as their parent move under content_ when their layouts join its layout.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("BatchContent"));
    scroll->setWidget(content_);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Intake, count and start.
    auto* top = new QHBoxLayout;
    auto* intake = new QVBoxLayout;
    sBitBtn11 = build.make<QPushButton>(this, "sBitBtn11", text(kOpenFiles));
    sBitBtn1 = build.make<QPushButton>(this, "sBitBtn1", text(kSelectDirs));
    intake->addWidget(sBitBtn11);
    intake->addWidget(sBitBtn1);
    top->addLayout(intake, 2);
    auto* count = new QVBoxLayout;
    sPanel22 = build.make<QLabel>(this, "sPanel22", text(kFiles));
    sPanel23 = build.make<QLabel>(this, "sPanel23", QStringLiteral("0"));
    for (QLabel* label : {sPanel22, sPanel23}) {
        makeBold(label);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        count->addWidget(label);
    }
    top->addLayout(count, 1);
    GO_BUTTON = build.make<QPushButton>(this, "GO_BUTTON", text(kGo));
    GO_BUTTON->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    GO_BUTTON->setLayoutDirection(Qt::RightToLeft); // the picture on the right
    // Lets the button grow to the height of the two rows beside it; a push button otherwise keeps
    // its own height.
    GO_BUTTON->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    GO_BUTTON->setEnabled(false);
    top->addWidget(GO_BUTTON, 2);
    layout->addLayout(top);
    buildFileList(build, layout);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);

    // Output quality.
    sGroupBox1 = build.make<QGroupBox>(this, "sGroupBox1", text(kQualityGroup));
    auto* quality = new QHBoxLayout(sGroupBox1);
    quality->setContentsMargins(6, 2, 6, 4);
    sScrollBar1 = build.make<QScrollBar>(sGroupBox1, "sScrollBar1");
    sScrollBar1->setOrientation(Qt::Horizontal);
    sScrollBar1->setRange(0, 100);
    sScrollBar1->setValue(keys::kDefaultBatchQuality);
    sPanel2 = build.make<QLabel>(sGroupBox1, "sPanel2", QString::number(keys::kDefaultBatchQuality) + u'%');
    // Wide enough for the longest text, so the scroll bar beside it keeps its length when the
    // number goes from "9%" to "100%".
    sPanel2->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 6);
    sPanel2->setAlignment(Qt::AlignCenter);
    FormatLabel = build.make<QLabel>(sGroupBox1, "FormatLabel", text(kFormat), text(kFormatHint));
    // connectControls stores the chosen index itself, so the order of outputFormats() decides what
    // a stored number means.
    FormatComboBox = build.make<QComboBox>(sGroupBox1, "FormatComboBox");
    // The formats' own names, in the format table's order (the index is the job's format).
    for (const OutputFormatInfo& format : outputFormats())
        FormatComboBox->addItem(QString::fromUtf8(format.label));
    FormatLabel->setBuddy(FormatComboBox);
    quality->addWidget(sScrollBar1, 1);
    quality->addWidget(sPanel2);
    quality->addWidget(FormatLabel);
    quality->addWidget(FormatComboBox);
    left->addWidget(sGroupBox1);

    // Picture resize.
    sGroupBox2 = build.make<QGroupBox>(this, "sGroupBox2", text(kResizeGroup));
    auto* resize = tightColumn(sGroupBox2);
    sCheckBox1 = build.make<QCheckBox>(sGroupBox2, "sCheckBox1", text(kEnableResize));
    resize->addWidget(sCheckBox1);
    auto* sizes = new QHBoxLayout;
    sLabel5 = build.make<QLabel>(sGroupBox2, "sLabel5", text(kX));
    sSpinEdit1 = build.make<SpinField>(sGroupBox2, "sSpinEdit1");
    sLabel6 = build.make<QLabel>(sGroupBox2, "sLabel6", text(kY));
    sSpinEdit2 = build.make<SpinField>(sGroupBox2, "sSpinEdit2");
    for (QSpinBox* spin : {sSpinEdit1, sSpinEdit2})
        spin->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 24);
    sSpinEdit1->setValue(keys::kDefaultBatchWidth);
    sSpinEdit2->setValue(keys::kDefaultBatchHeight);
    sizes->addWidget(sLabel5);
    sizes->addWidget(sSpinEdit1, 1);
    sizes->addWidget(sLabel6);
    sizes->addWidget(sSpinEdit2, 1);
    resize->addLayout(sizes);
    sCheckBox3 = build.make<QCheckBox>(sGroupBox2, "sCheckBox3", text(kKeepAspect));
    sRadioButton2 = build.make<QRadioButton>(sGroupBox2, "sRadioButton2", text(kAspectToX));
    sRadioButton1 = build.make<QRadioButton>(sGroupBox2, "sRadioButton1", text(kAspectToY));
    sRadioButton3 = build.make<QRadioButton>(sGroupBox2, "sRadioButton3", text(kLimitMaxSide));
    // The three radio buttons share one parent, so Qt lets only one of them be checked. The start
    // is X as the leading side; the radio handlers do not write the choice to the store.
    sRadioButton2->setChecked(true);
    for (QWidget* control : std::initializer_list<QWidget*>{sCheckBox3, sRadioButton2, sRadioButton1, sRadioButton3})
        resize->addWidget(control);
    // These wait for sCheckBox1 and sCheckBox3. SharpCheckBox, made next, is left out and can be
    // used while resizing is off.
    for (QWidget* control : std::initializer_list<QWidget*>{sSpinEdit1, sSpinEdit2, sCheckBox3, sRadioButton2,
                                                            sRadioButton1, sRadioButton3})
        control->setEnabled(false);
    SharpCheckBox = build.make<QCheckBox>(sGroupBox2, "SharpCheckBox", text(kSharpReduction), text(kSharpReductionHint));
    resize->addWidget(SharpCheckBox);
    left->addWidget(sGroupBox2);
    left->addStretch(1);

    // Copyright text.
    sGroupBox3 = build.make<QGroupBox>(this, "sGroupBox3", text(kCopyrightGroup));
    auto* copyright = new QHBoxLayout(sGroupBox3);
    copyright->setContentsMargins(6, 2, 6, 4);
    sCheckBox2 = build.make<QCheckBox>(sGroupBox3, "sCheckBox2", text(kAddCopyright));
    sSpeedButton1 = build.make<QToolButton>(sGroupBox3, "sSpeedButton1", text(kSetup));
    sSpeedButton1->setEnabled(false);
    copyright->addWidget(sCheckBox2, 1);
    copyright->addWidget(sSpeedButton1);
    right->addWidget(sGroupBox3);

    // Image adjustments.
    sGroupBox4 = build.make<QGroupBox>(this, "sGroupBox4", text(kAdjustmentsGroup));
    auto* adjustments = tightColumn(sGroupBox4);
    auto* effectButtons = new QHBoxLayout;
    sBitBtn3 = build.make<QPushButton>(sGroupBox4, "sBitBtn3", text(kAddEffect));
    sBitBtn2 = build.make<QPushButton>(sGroupBox4, "sBitBtn2", text(kRemove));
    // There is nothing to remove until an entry is clicked; ListBox1Click enables the button.
    sBitBtn2->setEnabled(false);
    effectButtons->addWidget(sBitBtn3);
    effectButtons->addWidget(sBitBtn2);
    adjustments->addLayout(effectButtons);
    ListBox1 = build.make<QListWidget>(sGroupBox4, "ListBox1");
    QFont small = ListBox1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    ListBox1->setFont(small);
    ListBox1->setEnabled(false);
    ListBox1->setMinimumHeight(40);
    adjustments->addWidget(ListBox1, 1);
    right->addWidget(sGroupBox4, 1);

    // Export directory.
    sGroupBox5 = build.make<QGroupBox>(this, "sGroupBox5", text(kExportGroup));
    auto* exportLayout = tightColumn(sGroupBox5);
    auto* folderRow = new QHBoxLayout;
    sDirectoryEdit1 = build.make<QLineEdit>(sGroupBox5, "sDirectoryEdit1");
    // Typed or chosen by browsing; any length the system allows.
    sDirectoryEdit1->setText(text(kExportDesignText));
    sDirectoryEdit1Button = build.make<QToolButton>(sGroupBox5, "sDirectoryEdit1Button", text(kBrowse));
    folderRow->addWidget(sDirectoryEdit1, 1);
    folderRow->addWidget(sDirectoryEdit1Button);
    exportLayout->addLayout(folderRow);
    auto* afterRow = new QHBoxLayout;
    sCheckBox4 = build.make<QCheckBox>(sGroupBox5, "sCheckBox4", text(kOpenExportAfter));
    SpeedButton3 = build.make<QToolButton>(sGroupBox5, "SpeedButton3", QString(), text(kOpenExportHint));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton3->setAutoRaise(true);
    afterRow->addWidget(sCheckBox4, 1);
    afterRow->addWidget(SpeedButton3);
    exportLayout->addLayout(afterRow);
    auto* namingRow = new QHBoxLayout;
    KeepDatesCheckBox = build.make<QCheckBox>(sGroupBox5, "KeepDatesCheckBox", text(kKeepDates), text(kKeepDatesHint));
    SuffixLabel = build.make<QLabel>(sGroupBox5, "SuffixLabel", text(kSuffix), text(kSuffixHint));
    SuffixEdit = build.make<QLineEdit>(sGroupBox5, "SuffixEdit");
    SuffixEdit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    SuffixLabel->setBuddy(SuffixEdit);
    namingRow->addWidget(KeepDatesCheckBox, 1);
    namingRow->addWidget(SuffixLabel);
    namingRow->addWidget(SuffixEdit);
    exportLayout->addLayout(namingRow);
    // What the outputs keep of each photo's metadata, and its colours made sRGB.
    auto* metadataRow = new QHBoxLayout;
    MetaLabel = build.make<QLabel>(sGroupBox5, "MetaLabel", QString::fromUtf8(metadata_choice_texts::kLabel));
    MetaComboBox = build.make<QComboBox>(sGroupBox5, "MetaComboBox");
    recordMetadataChoices(build, MetaComboBox);
    MetaLabel->setBuddy(MetaComboBox);
    SrgbCheckBox = build.make<QCheckBox>(sGroupBox5, "SrgbCheckBox", QString::fromUtf8(metadata_choice_texts::kSrgb));
    metadataRow->addWidget(MetaLabel);
    metadataRow->addWidget(MetaComboBox);
    metadataRow->addWidget(SrgbCheckBox, 1);
    exportLayout->addLayout(metadataRow);
    auto* savingRow = new QHBoxLayout;
    sCheckBox5 = build.make<QCheckBox>(sGroupBox5, "sCheckBox5", text(kMinSaving));
    sSpinEdit3 = build.make<QSpinBox>(sGroupBox5, "sSpinEdit3");
    // formShow clamps the stored value to this same range, so the two places have to change
    // together.
    sSpinEdit3->setRange(1, 99);
    sSpinEdit3->setSuffix(QStringLiteral(" %"));
    sSpinEdit3->setValue(keys::kDefaultMinSaving);
    sSpinEdit3->setEnabled(false);
    savingRow->addWidget(sCheckBox5, 1);
    savingRow->addWidget(sSpinEdit3);
    exportLayout->addLayout(savingRow);
    // How the JPEG files are written.
    auto* encoderRow = new QHBoxLayout;
    ProgressiveCheckBox = build.make<QCheckBox>(sGroupBox5, "ProgressiveCheckBox", text(kProgressive));
    OptimizeCheckBox = build.make<QCheckBox>(sGroupBox5, "OptimizeCheckBox", text(kOptimize), text(kOptimizeHint));
    SubsamplingLabel = build.make<QLabel>(sGroupBox5, "SubsamplingLabel", text(kSubsampling), text(kSubsamplingHint));
    SubsamplingComboBox = build.make<QComboBox>(sGroupBox5, "SubsamplingComboBox");
    // Each entry carries its setting as item data. connectControls stores that data and formShow
    // searches for it, so the entries can change their order without changing what a stored number
    // means.
    for (const ChromaSubsampling s : kChromaSubsamplings)
        SubsamplingComboBox->addItem(QString::fromLatin1(subsamplingLabel(s)), subsamplingSetting(s));
    SubsamplingLabel->setBuddy(SubsamplingComboBox);
    encoderRow->addWidget(ProgressiveCheckBox);
    encoderRow->addWidget(OptimizeCheckBox);
    encoderRow->addStretch(1);
    encoderRow->addWidget(SubsamplingLabel);
    encoderRow->addWidget(SubsamplingComboBox);
    exportLayout->addLayout(encoderRow);
    layout->addWidget(sGroupBox5);
}

// Check boxes and combo boxes are connected through clicked and activated, which Qt does not send
// for setChecked or setCurrentIndex, so loading settings into them writes nothing back.
// valueChanged and textChanged also fire when code sets a value: the quality, the least saving and
// the export folder are stored again during formShow whenever the loaded value differs from what
// the control held.
void TForm2::connectControls() {
    connect(sBitBtn11, &QPushButton::clicked, this, &TForm2::sBitBtn11Click);
    connect(sBitBtn1, &QPushButton::clicked, this, &TForm2::sBitBtn1Click);
    connect(GO_BUTTON, &QPushButton::clicked, this, &TForm2::GO_BUTTONClick);
    connect(sCheckBox1, &QCheckBox::clicked, this, &TForm2::sCheckBox1Click);
    connect(sCheckBox3, &QCheckBox::clicked, this, &TForm2::sCheckBox3Click);
    connect(sRadioButton2, &QRadioButton::clicked, this, &TForm2::sRadioButton2Click);
    connect(sRadioButton1, &QRadioButton::clicked, this, &TForm2::sRadioButton1Click);
    connect(sRadioButton3, &QRadioButton::clicked, this, &TForm2::sRadioButton3Click);
    connect(sCheckBox2, &QCheckBox::clicked, this, &TForm2::sCheckBox2Click);
    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm2::sSpeedButton1Click);
    connect(sCheckBox4, &QCheckBox::clicked, this, &TForm2::sCheckBox4Click);
    connect(MetaComboBox, &QComboBox::activated, this,
            [this] { settings_.write(keys::meta, metadataChoiceValue(MetaComboBox)); });
    connect(SrgbCheckBox, &QCheckBox::clicked, this, [this] { settings_.write(keys::srgb, SrgbCheckBox->isChecked()); });
    connect(sCheckBox5, &QCheckBox::clicked, this, &TForm2::sCheckBox5Click);
    connect(SharpCheckBox, &QCheckBox::clicked, this, [this] { settings_.write(keys::sharpM, SharpCheckBox->isChecked()); });
    connect(ProgressiveCheckBox, &QCheckBox::clicked, this,
            [this] { settings_.write(keys::progressiveM, ProgressiveCheckBox->isChecked()); });
    connect(OptimizeCheckBox, &QCheckBox::clicked, this,
            [this] { settings_.write(keys::optimizeM, OptimizeCheckBox->isChecked()); });
    // The format also decides which of the JPEG controls can be used, so they are updated along
    // with the store.
    connect(FormatComboBox, &QComboBox::activated, this,
            [this] {
                settings_.write(keys::fmtM, FormatComboBox->currentIndex());
                showFormatControls();
            });
    connect(SubsamplingComboBox, &QComboBox::activated, this,
            [this] { settings_.write(keys::subsamplingM, SubsamplingComboBox->currentData().toInt()); });
    connect(sSpinEdit3, &QSpinBox::valueChanged, this, &TForm2::sSpinEdit3Change);
    connect(sScrollBar1, &QScrollBar::valueChanged, this, &TForm2::sScrollBar1Change);
    connect(sBitBtn3, &QPushButton::clicked, this, &TForm2::sBitBtn3Click);
    connect(sBitBtn2, &QPushButton::clicked, this, &TForm2::sBitBtn2Click);
    connect(ListBox1, &QListWidget::itemClicked, this, &TForm2::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::ListBox1DblClick);
    connect(sDirectoryEdit1Button, &QToolButton::clicked, this, &TForm2::sDirectoryEdit1Browse);
    connect(sDirectoryEdit1, &QLineEdit::textChanged, this, &TForm2::sDirectoryEdit1Change);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm2::SpeedButton3Click);
    connect(RemoveFilesButton, &QPushButton::clicked, this, &TForm2::RemoveFilesButtonClick);
    connect(ClearFilesButton, &QPushButton::clicked, this, &TForm2::ClearFilesButtonClick);
    connect(EstimateButton, &QPushButton::clicked, this, &TForm2::EstimateButtonClick);
    connect(KeepDatesCheckBox, &QCheckBox::clicked, this, &TForm2::KeepDatesCheckBoxClick);
    // textEdited, unlike the textChanged used for the export folder, stays silent for setText, so
    // the loading in formShow does not end up in this handler.
    connect(SuffixEdit, &QLineEdit::textEdited, this, &TForm2::SuffixEditChange);
    // The signal belongs to SpinField. The casts hold because buildJobControls made both fields as
    // that type; a plain QSpinBox there would make them invalid.
    connect(static_cast<SpinField*>(sSpinEdit1), &SpinField::typedValueChanged, this,
            [this](int value) { settings_.write(keys::dx, value); });
    connect(static_cast<SpinField*>(sSpinEdit2), &SpinField::typedValueChanged, this,
            [this](int value) { settings_.write(keys::dy, value); });
    // The job's closing step: the export folder opened when the user asked for it.
    connect(runPanel_, &RunPanel::runFinished, this, [this] {
        if (sCheckBox4->isChecked())
            SpeedButton3Click();
    });
}

// Puts a stored width or height into its field and keeps the two equal, raising a value below
// kMinimum to it. If the field already stands at the minimum and the stored value is one lower,
// setValue would change nothing and send no signal, so the last branch writes the raised value
// itself.
void TForm2::setSpinFromStore(QSpinBox* spin, int value) {
    const int raised = std::max(value, SpinField::kMinimum);
    // An emptied field may still report the wanted number, so comparing values is not enough; an
    // empty text also calls for setValue, which fills the number in again.
    if (raised != spin->value() || spin->text().isEmpty())
        spin->setValue(raised); // stores the value through the change rule
    else if (raised != value)
        settings_.write(spin == sSpinEdit1 ? keys::dx : keys::dy, raised);
}

// Runs once, from the constructor. setChecked does not send clicked, so the click handlers are
// called by hand to enable the controls that depend on each box. What they write back is the value
// just read.
void TForm2::formCreate() {
    if (settings_.read(keys::cpr)) {
        sCheckBox2->setChecked(true);
        sCheckBox2Click();
    }
    setSpinFromStore(sSpinEdit1, settings_.read(keys::dx));
    // Written even when setSpinFromStore had nothing to correct, so the store then holds the very
    // number the field has, with any limit the field applied.
    settings_.write(keys::dx, sSpinEdit1->value());
    setSpinFromStore(sSpinEdit2, settings_.read(keys::dy));
    settings_.write(keys::dy, sSpinEdit2->value());
    if (settings_.read(keys::resizeactive)) {
        sCheckBox1->setChecked(true);
        sCheckBox1Click();
    }
    // Has to follow the resize box: sCheckBox1Click opens both size fields whatever the aspect
    // choice, and sCheckBox3Click then leaves only the leading side open, which is X here because
    // sRadioButton2 starts checked.
    if (settings_.read(keys::ratio)) {
        sCheckBox3->setChecked(true);
        sCheckBox3Click();
    }
}

void TForm2::formShow() {
    setSpinFromStore(sSpinEdit1, settings_.read(keys::dx));
    setSpinFromStore(sSpinEdit2, settings_.read(keys::dy));
    sCheckBox4->setChecked(settings_.read(keys::openexport));
    fillMetadataChoice(MetaComboBox, settings_.read(keys::meta));
    SrgbCheckBox->setChecked(settings_.read(keys::srgb));
    sCheckBox5->setChecked(settings_.read(keys::minsavingon));
    // The store may hold a number outside the field's range: 0 is shown as 1 and 250 as 99. If
    // this changes the field, sSpinEdit3Change stores the corrected number.
    sSpinEdit3->setValue(std::clamp(settings_.read(keys::minsaving), 1, 99));
    // A first state, by the check box alone. showFormatControls has to come after it, as it closes
    // the field again when the format is not JPEG.
    sSpinEdit3->setEnabled(sCheckBox5->isChecked());
    sScrollBar1->setValue(settings_.read(keys::qM));
    FormatComboBox->setCurrentIndex(int(encodeFormatFromSetting(settings_.read(keys::fmtM))));
    showFormatControls();
    SharpCheckBox->setChecked(settings_.read(keys::sharpM));
    const JpegEncoding encoding = batchEncoding(settings_);
    ProgressiveCheckBox->setChecked(encoding.progressive);
    OptimizeCheckBox->setChecked(encoding.optimize);
    // findData answers -1 for a value the list does not hold, which would leave the box without a
    // choice; the first entry is taken instead.
    SubsamplingComboBox->setCurrentIndex(
        std::max(0, SubsamplingComboBox->findData(subsamplingSetting(encoding.subsampling))));
    // The platform's batch folder is passed as the fallback. A text that differs from the present
    // one also runs sDirectoryEdit1Change, so a fallback shown here is stored as well.
    sDirectoryEdit1->setText(
        settings_.read(keys::outputdir, paths::platformFolder(paths::kBatchOutputDir)));
    KeepDatesCheckBox->setChecked(settings_.read(keys::keepdates));
    SuffixEdit->setText(settings_.read(keys::suffix));
}

// formShow calls this itself, since setCurrentIndex does not send activated. The least saving
// belongs to JPEG too: its number is open only when the format is JPEG and sCheckBox5 is checked.
void TForm2::showFormatControls() {
    const bool jpeg = encodeFormatFromSetting(FormatComboBox->currentIndex()) == EncodeFormat::Jpeg;
    for (QWidget* control : std::initializer_list<QWidget*>{ProgressiveCheckBox, OptimizeCheckBox, SubsamplingLabel,
                                                            SubsamplingComboBox, sCheckBox5})
        control->setEnabled(jpeg);
    sSpinEdit3->setEnabled(jpeg && sCheckBox5->isChecked());
}

void TForm2::fitToScreen() {
    // The whole window where the screen has room for it; otherwise the room less a title bar,
    // with scroll bars.
    const QSize whole = kClientSize.expandedTo(content_->sizeHint());
    QSize size = whole;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // On an available area of 800 x 600 the room is 784 x 552. A window that wants 360 x 700
        // becomes 360 x 552 and scrolls up and down, while one that wants 360 x 500 keeps its
        // size. Width and height are bounded separately, and without a screen the wanted size
        // stands.
        const QSize room = screen->availableGeometry().size() - QSize(kFrameAllowance, kTitleAllowance);
        size = whole.boundedTo(room);
    }
    // Sets the least and the greatest size alike, so the user cannot drag the border; a later call
    // sets both anew.
    setFixedSize(size);
}

// The controls are loaded before the base class handles the event. A spontaneous show comes from
// the window system, for instance when a minimized window is restored; it stops after the loading,
// so the window stays where the user put it.
void TForm2::showEvent(QShowEvent* event) {
    formShow();
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Measured again because the screen and the controls' size hint can both differ from those at
    // construction.
    fitToScreen();
    // Inside the screen's room, title bar included.
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. With a room from 0 to 1919 and a
        // frame 400 wide, the largest left edge is 1520, so a frame at 1700 moves to 1520 and ends
        // at 1919. A frame wider than the room would put the upper bound below the lower one,
        // which std::clamp does not allow; std::max then makes both the room's left edge. The same
        // holds for the height.
        const QPoint place(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width() + 1)),
                           std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height() + 1)));
        if (place != frame.topLeft())
            move(place);
    }
}

// runPanel_ is a child of the window but not part of its layout, so it is fitted to the new size
// by hand.
void TForm2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    runPanel_->fitWindow();
}

// Has to follow every change of files_, to bring the count, the table and the buttons beside it in
// line. Resetting the model drops the view's selection, hence the disabled remove button.
// GO_BUTTON is not touched here; the callers set it.
void TForm2::updateCount() {
    sPanel23->setText(QString::number(files_.size()));
    fileModel_->setFiles(files_);
    RemoveFilesButton->setEnabled(false);
    ClearFilesButton->setEnabled(!files_.isEmpty());
    EstimateButton->setEnabled(!files_.isEmpty());
    // An estimate under way is of the old list.
    ++estimateRequest_;
    estimate_.cancel();
    EstimateLabel->setText(text(batch_texts::kEstimateNone));
}

// The focus lets the space bar start the job, as Enter is not bound to any button. A disabled
// button cannot take the focus, hence the test.
void TForm2::enableGoWhenFiles() {
    GO_BUTTON->setEnabled(!files_.isEmpty());
    if (GO_BUTTON->isEnabled())
        GO_BUTTON->setFocus();
}

// Adds at the end without looking for duplicates, and leaves searchRoots_ and mirror_ as they
// were.
void TForm2::appendFiles(const QStringList& paths) {
    files_ << paths;
    updateCount();
    GO_BUTTON->setEnabled(true);
}

// Reached through the directory window's filesFound signal. An empty list is filled without a
// question. Otherwise the answer decides between adding and replacing, and a cancel returns before
// anything has changed. A folder already among searchRoots_ is not added twice, whereas files are
// appended without such a check.
void TForm2::takeSearchResult(const QStringList& files, const QStringList& folders) {
    // Folders chosen while the list holds files: the user says whether they add to it.
    bool add = false;
    if (!files_.isEmpty()) {
        QStringList buttons;
        for (const char* caption : batch_texts::kAddOrReplaceButtons)
            buttons << text(caption);
        // arg fills the lowest marker first, so the count of the present list has to come before
        // the count of the files found: with 12 listed and 30 found the text reads "holds 12
        // files. Add the 30 files found".
        const int answer = prompts().choose(
            this, text(batch_texts::kAddOrReplace).arg(files_.size()).arg(files.size()), buttons);
        if (answer != 0 && answer != 1)
            return; // cancelled: the list stays as it was
        add = answer == 0;
    }
    if (add) {
        files_ << files;
        for (const QString& folder : folders)
            if (!searchRoots_.contains(folder))
                searchRoots_ << folder;
    } else {
        files_ = files;
        searchRoots_ = folders;
    }
    updateCount();
    enableGoWhenFiles();
    mirror_ = true;
}

// A cancelled dialog gives an empty list and leaves the present files alone. Chosen files replace
// the list rather than add to it, and mirror_ is cleared because they were not found by a folder
// search.
void TForm2::sBitBtn11Click() {
    OpenFilesRequest request;
    request.filter = QString::fromStdString(openFilterText());
    request.multiple = true;
    const QStringList chosen = prompts().openFiles(this, request);
    if (!chosen.isEmpty()) {
        files_ = chosen;
        mirror_ = false;
        updateCount();
        GO_BUTTON->setEnabled(!files_.isEmpty());
    }
    if (GO_BUTTON->isEnabled())
        GO_BUTTON->setFocus();
}

// Opens the directory window with its folders cleared. The files do not come back from this call:
// they arrive in takeSearchResult through the signal connected in setCompanions.
void TForm2::sBitBtn1Click() {
    if (!companions_.directories)
        return;
    companions_.directories->clearFolders();
    showModalOver(*companions_.directories, this);
}

void TForm2::sCheckBox1Click() {
    const bool resize = sCheckBox1->isChecked();
    const bool keep = sCheckBox3->isChecked();
    for (QRadioButton* radio : {sRadioButton2, sRadioButton1, sRadioButton3})
        radio->setEnabled(keep);
    sSpinEdit1->setEnabled(resize);
    sSpinEdit2->setEnabled(resize);
    sCheckBox3->setEnabled(resize);
    settings_.write(keys::resizeactive, resize);
}

void TForm2::sCheckBox3Click() {
    const bool keep = sCheckBox3->isChecked();
    settings_.write(keys::ratio, keep);
    for (QRadioButton* radio : {sRadioButton2, sRadioButton1, sRadioButton3})
        radio->setEnabled(keep);
    if (keep) {
        sSpinEdit1->setEnabled(sRadioButton2->isChecked());
        sSpinEdit2->setEnabled(sRadioButton1->isChecked());
    } else {
        sSpinEdit1->setEnabled(true);
        sSpinEdit2->setEnabled(true);
    }
}

// Opens the field of the leading side and closes the other. Both buttons are asked, not just the
// one clicked, which is why sRadioButton1Click can share this code.
void TForm2::sRadioButton2Click() {
    sSpinEdit1->setEnabled(sRadioButton2->isChecked());
    sSpinEdit2->setEnabled(sRadioButton1->isChecked());
}

void TForm2::sRadioButton1Click() {
    sRadioButton2Click(); // the same rule
}

// The limit choice works with both fields, where each of the two aspect choices opens one.
void TForm2::sRadioButton3Click() {
    const bool limit = sRadioButton3->isChecked();
    sSpinEdit1->setEnabled(limit);
    sSpinEdit2->setEnabled(limit);
}

void TForm2::sCheckBox2Click() {
    settings_.write(keys::cpr, sCheckBox2->isChecked());
    sSpeedButton1->setEnabled(sCheckBox2->isChecked());
}

void TForm2::sSpeedButton1Click() {
    if (companions_.copyright)
        showModalOver(*companions_.copyright, this);
}

void TForm2::sCheckBox4Click() {
    settings_.write(keys::openexport, sCheckBox4->isChecked());
}

// showFormatControls disables this box for formats other than JPEG, so the format need not be
// asked here.
void TForm2::sCheckBox5Click() {
    settings_.write(keys::minsavingon, sCheckBox5->isChecked());
    sSpinEdit3->setEnabled(sCheckBox5->isChecked());
}

void TForm2::sSpinEdit3Change(int percent) {
    settings_.write(keys::minsaving, percent);
}

// Runs for each step while the bar is dragged and also when formShow moves it, so the percentage
// shown follows the position whichever way it changed.
void TForm2::sScrollBar1Change(int position) {
    sPanel2->setText(QString::number(position) + u'%');
    settings_.write(keys::qM, position);
}

// Rebuilds the list from effects_ so that row n of ListBox1 is entry n of effects_, which the
// remove and edit handlers count on. clear drops the current row, so it is noted first and set
// again if it still exists.
void TForm2::refreshEffectList() {
    const int row = ListBox1->currentRow();
    ListBox1->clear();
    // The entries by name and amount ("Contrast 70"); the job keeps the entries themselves.
    for (const QString& entry : effects_)
        ListBox1->addItem(batch::entryCaption(entry));
    if (row >= 0 && row < ListBox1->count())
        ListBox1->setCurrentRow(row);
    ListBox1->setEnabled(!effects_.isEmpty());
}

void TForm2::sBitBtn3Click() {
    TForm8* chooser = companions_.effects;
    if (!chooser)
        return;
    // Starts the chooser at item 0 with amount 0, not at whatever it was left with the last time.
    chooser->prepare(0, 0);
    if (showModalOver(*chooser, this) == QDialog::Accepted) {
        effects_ << chooser->entry();
        refreshEffectList();
    }
    ListBox1->setEnabled(!effects_.isEmpty());
}

// The same row leaves effects_ and ListBox1 together, which keeps their numbering equal without a
// rebuild.
void TForm2::sBitBtn2Click() {
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < effects_.size()) {
        effects_.removeAt(row);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete ListBox1->takeItem(row);
    }
    ListBox1->setEnabled(!effects_.isEmpty());
    // The list may make a neighbouring row current after the removal; a new click is needed before
    // another entry can go.
    sBitBtn2->setEnabled(false);
}

void TForm2::ListBox1Click() {
    if (ListBox1->currentRow() >= 0)
        sBitBtn2->setEnabled(true);
}

// Replaces the entry in place, so it keeps its position among the effects. An entry for which
// editableEntry gives no value cannot be edited and stays as it is, as does one whose dialog is
// cancelled.
void TForm2::ListBox1DblClick() {
    TForm8* chooser = companions_.effects;
    const int row = ListBox1->currentRow();
    if (!chooser || row < 0 || row >= effects_.size())
        return;
    const std::optional<batch::EditableEntry> entry = batch::editableEntry(effects_[row]);
    if (!entry)
        return;
    chooser->prepare(entry->item, entry->amount);
    if (showModalOver(*chooser, this) == QDialog::Accepted) {
        effects_[row] = chooser->entry();
        refreshEffectList();
    }
}

// No folder or an empty one leaves the field alone. setText sends textChanged, so a new folder is
// stored by sDirectoryEdit1Change and needs no write here.
void TForm2::sDirectoryEdit1Browse() {
    const std::optional<QString> folder =
        prompts().pickFolder(this, text(batch_texts::kPickExportFolder), sDirectoryEdit1->text());
    if (folder && !folder->isEmpty())
        sDirectoryEdit1->setText(QDir::toNativeSeparators(*folder));
}

// The store follows each typed character, not just the finished path, and the text is taken as it
// stands.
void TForm2::sDirectoryEdit1Change(const QString& folder) {
    settings_.write(keys::outputdir, folder);
}

// Serves the button and, when sCheckBox4 is checked, the end of a run. For "/a/b/c" only c is
// created, and nothing is if "/a/b" does not exist. mkdir also reports failure for a folder that
// is already there, so its result says nothing about whether the folder can be opened.
void TForm2::SpeedButton3Click() {
    const QString folder = sDirectoryEdit1->text();
    QDir().mkdir(folder); // only the last level; a failure is left to the shell
    shell::openTarget(folder);
}

} // namespace vistrel

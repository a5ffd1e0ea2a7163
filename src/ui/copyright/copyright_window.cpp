#include "copyright_window.h"

#include "copyright_texts.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "imaging/contrast_colour.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"
#include "ui/common/stamp_settings.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <exception>

namespace vistrel {

namespace {

// The window's client size at design; it grows when a larger system font, a large preview
// font or the title needs more room.
constexpr QSize kDesignSize(220, 258);
// The design height of the preview panel.
constexpr int kPreviewDesignHeight = 28;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns the button it was given, so that creating and styling fit in one expression.
QToolButton* textButton(QToolButton* button) {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Constructing the layout with the group installs it as the group's layout, so this may be called
// only once per group.
QHBoxLayout* rowIn(QGroupBox* group) {
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(6, 2, 6, 4);
    row->setSpacing(4);
    return row;
}

} // namespace

// The controls must exist before updatePreview, which styles Panel1 and measures the finished
// layout.
TForm5::TForm5(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), iniPath_(fontRecordPath()) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(text(copyright_texts::kCaption));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    updatePreview();
}

void TForm5::buildControls() {
    using namespace copyright_texts;
    ControlBuilder build(this, QString::fromLatin1(window_tags::kCopyright));
    build.record(this); // the window's title
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);

    sGroupBox1 = build.make<QGroupBox>(this, "sGroupBox1", text(kFontGroup));
    QHBoxLayout* fontRow = rowIn(sGroupBox1);
    sSpeedButton1 = textButton(build.make<QToolButton>(sGroupBox1, "sSpeedButton1", text(kFontButton)));
    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm5::sSpeedButton1Click);
    sSpeedButton3 = textButton(build.make<QToolButton>(sGroupBox1, "sSpeedButton3", text(kColourButton)));
    connect(sSpeedButton3, &QToolButton::clicked, this, &TForm5::sSpeedButton3Click);
    fontRow->addWidget(sSpeedButton1);
    fontRow->addWidget(sSpeedButton3);
    column->addWidget(sGroupBox1);

    sGroupBox4 = build.make<QGroupBox>(this, "sGroupBox4", text(kPreviewGroup));
    // The preview's caption is the text being edited; it follows sEdit1.
    Panel1 = build.make<QLabel>(sGroupBox4, "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setMargin(2);
    Panel1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches the panel's mouse events and calls
    // Panel1Click.
    Panel1->installEventFilter(this);
    rowIn(sGroupBox4)->addWidget(Panel1);
    column->addWidget(sGroupBox4, 1);

    sCheckBox1 = build.make<QCheckBox>(this, "sCheckBox1", text(kAutoColour));
    // clicked reports user clicks only; setChecked from code does not raise it, which is why
    // FormShow calls the handler itself.
    connect(sCheckBox1, &QCheckBox::clicked, this, &TForm5::sCheckBox1Click);
    column->addWidget(sCheckBox1);

    sGroupBox3 = build.make<QGroupBox>(this, "sGroupBox3", text(kTextGroup));
    QHBoxLayout* textRow = rowIn(sGroupBox3);
    sEdit1 = build.make<QLineEdit>(sGroupBox3, "sEdit1");
    connect(sEdit1, &QLineEdit::textChanged, this, &TForm5::sEdit1Change);
    sSpeedButton2 = build.make<QToolButton>(sGroupBox3, "sSpeedButton2", text(kCopyrightSign));
    sSpeedButton2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TForm5::sSpeedButton2Click);
    textRow->addWidget(sEdit1, 1);
    textRow->addWidget(sSpeedButton2);
    column->addWidget(sGroupBox3);

    sGroupBox2 = build.make<QGroupBox>(this, "sGroupBox2", text(kPositionGroup));
    QHBoxLayout* positionRow = rowIn(sGroupBox2);
    // Radio buttons with the same parent exclude each other, so at most one position is ticked.
    sRadioButton1 = build.make<QRadioButton>(sGroupBox2, "sRadioButton1", text(kUpLeft));
    sRadioButton2 = build.make<QRadioButton>(sGroupBox2, "sRadioButton2", text(kDownLeft));
    positionRow->addWidget(sRadioButton1, 1);
    positionRow->addWidget(sRadioButton2, 1);
    column->addWidget(sGroupBox2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    sSpeedButton11 = textButton(build.make<QToolButton>(this, "sSpeedButton11", text(kOk)));
    connect(sSpeedButton11, &QToolButton::clicked, this, &TForm5::sSpeedButton11Click);
    sSpeedButton10 = textButton(build.make<QToolButton>(this, "sSpeedButton10", text(kCancel)));
    connect(sSpeedButton10, &QToolButton::clicked, this, &TForm5::sSpeedButton10Click);
    buttons->addWidget(sSpeedButton11);
    buttons->addWidget(sSpeedButton10);
    column->addLayout(buttons);
}

// Shows preview_ on background_. The font is set before fitToContent, which measures it to size
// the panel and the window.
void TForm5::updatePreview() {
    Panel1->setFont(toQFont(preview_));
    // A style sheet on the panel itself, so that the application's style sheet cannot override
    // the preview colours.
    Panel1->setStyleSheet(
        QStringLiteral("QLabel#Panel1 { background-color: %1; color: %2; border: 1px solid gray; }")
            .arg(background_.name(), textColour(preview_).name()));
    fitToContent();
}

// Recomputes the fixed window size from the preview font, the layout and the title. It runs on
// every text change as well as on font changes.
void TForm5::fitToContent() {
    // The panel is at least as tall as a line of the preview font (descenders included), so a
    // large font is not cut.
    const QFontMetrics previewMetrics(Panel1->font());
    // The added 2 makes room for the 1px border above and below. With a margin of 2, a font 40
    // high needs 40 + 4 + 2 = 46, while one 16 high needs 22 and gets the design height of 28.
    Panel1->setMinimumHeight(
        std::max(kPreviewDesignHeight, previewMetrics.height() + 2 * Panel1->margin() + 2));
    // The layouts learn of a changed hint only when their posted request runs; the window's
    // size is needed now.
    sGroupBox4->updateGeometry();
    layout()->activate();

    // Room for the title in the title bar: its text in a bold face of the system font, plus
    // the window icon and the close button, each about a line high.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const int titleWidth = titleMetrics.horizontalAdvance(windowTitle()) + 4 * titleMetrics.height();

    // Each expandedTo keeps the larger width and height. The screen limit comes last, so it wins
    // over all of them.
    QSize size = layout()->sizeHint().expandedTo(kDesignSize).expandedTo(QSize(titleWidth, 0));
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    // The second test catches the first run, when the size may already match but is not fixed yet.
    // Otherwise an unchanged size is left alone.
    if (size != this->size() || minimumSize() != maximumSize())
        setFixedSize(size);
}

void TForm5::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a window is restored;
    // reloading then would throw away the user's edits.
    if (!event->spontaneous()) {
        FormShow(); // may resize the window for the preview font
        // Uses the size FormShow has settled. On a free area of 1920 x 1040 at the origin, a 220 x
        // 258 window goes to (959 - 110, 519 - 129) = (849, 390).
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

// Only a left release inside the panel counts as a click, so dragging off the panel before letting
// go cancels it. The position is relative to Panel1, as is rect().
bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Panel1->rect().contains(mouse->position().toPoint())) {
            Panel1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Loads the font record first and then lays the settings over preview_. dialog_ is copied in
// between, so it holds the record's values alone.
void TForm5::FormShow() {
    readFontRecord(iniPath_, preview_);
    dialog_ = preview_;
    sEdit1->setText(settings_.read(keys::cptext));

    const QString face = settings_.read(keys::fname);
    // An empty face in the settings keeps the one from the font record; colour and size are taken
    // over unconditionally.
    if (!face.isEmpty())
        preview_.face = face;
    preview_.colour = settings_.read(keys::fcolor);
    preview_.pointSize = settings_.read(keys::fsize);

    const bool autoColour = settings_.read(keys::autocolor);
    if (sCheckBox1->isChecked() != autoColour) {
        sCheckBox1->setChecked(autoColour);
        // Has to come after preview_.colour is read above, because the handler replaces that
        // colour with the contrast colour or dialog_'s.
        sCheckBox1Click();
    }

    // Any other stored value leaves the radio buttons as they are.
    const int position = settings_.read(keys::cpos);
    if (position == keys::kCopyrightUpLeft)
        sRadioButton1->setChecked(true);
    else if (position == keys::kCopyrightDownLeft)
        sRadioButton2->setChecked(true);
    updatePreview();
}

void TForm5::sSpeedButton1Click() {
    if (const std::optional<QFont> chosen = prompts().pickFont(this, toQFont(dialog_))) {
        takeQFont(*chosen, dialog_);
        preview_ = dialog_;
        updatePreview();
    }
    writeRecord();
}

void TForm5::sSpeedButton3Click() {
    // The picker starts from the chosen colour in dialog_, not from the contrast colour the
    // preview may be showing. A cancel changes and writes nothing.
    const std::optional<QColor> chosen = prompts().pickColour(this, textColour(dialog_));
    if (!chosen)
        return;
    dialog_.colour = fromQColor(*chosen);
    // With the automatic contrast colour ticked the preview keeps showing that colour.
    if (!sCheckBox1->isChecked())
        preview_.colour = dialog_.colour;
    updatePreview();
    writeRecord();
}

// A failed write is reported here and goes no further, so the exception does not pass through Qt's
// event handling and the window stays open.
void TForm5::writeRecord() {
    try {
        writeFontRecord(iniPath_, dialog_);
    } catch (const std::exception& e) {
        prompts().error(this, QString::fromUtf8(e.what()));
    }
}

// The background serves the preview and the contrast colour; it is not among the values that OK
// stores.
void TForm5::Panel1Click() {
    if (const std::optional<QColor> chosen = prompts().pickColour(this, background_)) {
        background_ = *chosen;
        updatePreview();
    }
}

// dialog_ is left untouched while the box is ticked, so clearing the tick brings the chosen colour
// back.
void TForm5::sCheckBox1Click() {
    preview_.colour = sCheckBox1->isChecked() ? fromQColor(contrastColour(background_)) : dialog_.colour;
    updatePreview();
}

void TForm5::sEdit1Change() {
    Panel1->setText(sEdit1->text());
    fitToContent();
}

// Appends at the end of the text, wherever the cursor is.
void TForm5::sSpeedButton2Click() {
    sEdit1->setText(sEdit1->text() + text(copyright_texts::kCopyrightSign));
}

// Stores the font from dialog_ rather than preview_, so the contrast colour does not overwrite the
// chosen one. With neither radio button ticked the stored position is kept.
void TForm5::sSpeedButton11Click() {
    settings_.write(keys::cptext, sEdit1->text());
    if (sRadioButton1->isChecked())
        settings_.write(keys::cpos, keys::kCopyrightUpLeft);
    else if (sRadioButton2->isChecked())
        settings_.write(keys::cpos, keys::kCopyrightDownLeft);
    settings_.write(keys::fname, dialog_.face);
    settings_.write(keys::fsize, dialog_.pointSize);
    settings_.write(keys::fcolor, dialog_.colour);
    settings_.write(keys::autocolor, sCheckBox1->isChecked());
    accept();
}

// Leaves the settings store as it was; a font record already written by the font or colour button
// stays.
void TForm5::sSpeedButton10Click() {
    reject();
}

} // namespace vistrel

#include "copyright_window.h"

#include "copyright_texts.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "imaging/contrast_colour.h"
#include "ui/common/prompts.h"

#include <QCheckBox>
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

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QToolButton* makeButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(geometry);
    return button;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* group = new QGroupBox(text(caption), parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(geometry);
    return group;
}

} // namespace

TForm5::TForm5(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), iniPath_(fontRecordPath()) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(text(copyright_texts::kCaption));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(220, 258);
    buildControls();
    updatePreview();
}

void TForm5::buildControls() {
    using namespace copyright_texts;

    sGroupBox1 = makeGroup(this, "sGroupBox1", kFontGroup, QRect(4, 2, 212, 48));
    sSpeedButton1 = makeButton(sGroupBox1, "sSpeedButton1", kFontButton, QRect(8, 20, 196, 22));
    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm5::sSpeedButton1Click);

    sGroupBox4 = makeGroup(this, "sGroupBox4", kPreviewGroup, QRect(4, 52, 212, 54));
    Panel1 = new QLabel(sGroupBox4);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 20, 196, 28);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setCursor(Qt::PointingHandCursor);
    Panel1->installEventFilter(this);

    sCheckBox1 = new QCheckBox(text(kAutoColour), this);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    sCheckBox1->setGeometry(8, 108, 208, 20);
    connect(sCheckBox1, &QCheckBox::clicked, this, &TForm5::sCheckBox1Click);

    sGroupBox3 = makeGroup(this, "sGroupBox3", kTextGroup, QRect(4, 130, 212, 48));
    sEdit1 = new QLineEdit(sGroupBox3);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setGeometry(8, 20, 168, 22);
    connect(sEdit1, &QLineEdit::textChanged, this, &TForm5::sEdit1Change);
    sSpeedButton2 = makeButton(sGroupBox3, "sSpeedButton2", kCopyrightSign, QRect(180, 20, 24, 22));
    connect(sSpeedButton2, &QToolButton::clicked, this, &TForm5::sSpeedButton2Click);

    sGroupBox2 = makeGroup(this, "sGroupBox2", kPositionGroup, QRect(4, 180, 212, 46));
    sRadioButton1 = new QRadioButton(text(kUpLeft), sGroupBox2);
    sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    sRadioButton1->setGeometry(8, 20, 98, 20);
    sRadioButton2 = new QRadioButton(text(kDownLeft), sGroupBox2);
    sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    sRadioButton2->setGeometry(108, 20, 98, 20);

    sSpeedButton11 = makeButton(this, "sSpeedButton11", kOk, QRect(4, 230, 104, 24));
    connect(sSpeedButton11, &QToolButton::clicked, this, &TForm5::sSpeedButton11Click);
    sSpeedButton10 = makeButton(this, "sSpeedButton10", kCancel, QRect(112, 230, 104, 24));
    connect(sSpeedButton10, &QToolButton::clicked, this, &TForm5::sSpeedButton10Click);
}

void TForm5::updatePreview() {
    Panel1->setFont(toQFont(preview_));
    // A style sheet on the panel itself, so that the application's style sheet cannot override
    // the preview colours.
    Panel1->setStyleSheet(
        QStringLiteral("QLabel#Panel1 { background-color: %1; color: %2; border: 1px solid gray; }")
            .arg(background_.name(), textColour(preview_).name()));
}

void TForm5::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
    QDialog::showEvent(event);
}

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

void TForm5::FormShow() {
    readFontRecord(iniPath_, preview_);
    dialog_ = preview_;
    sEdit1->setText(settings_.readText(keys::cptext, text(keys::kDefaultCopyrightText)));

    const QString face = settings_.readText(keys::fname, QString());
    if (!face.isEmpty())
        preview_.face = face;
    preview_.colour = settings_.readInt(keys::fcolor, 0);
    preview_.pointSize = settings_.readInt(keys::fsize, 8);

    const bool autoColour = settings_.readBool(keys::autocolor, false);
    if (sCheckBox1->isChecked() != autoColour) {
        sCheckBox1->setChecked(autoColour);
        sCheckBox1Click();
    }

    const int position = settings_.readInt(keys::cpos, 1);
    if (position == 1)
        sRadioButton1->setChecked(true);
    else if (position == 2)
        sRadioButton2->setChecked(true);
    updatePreview();
}

void TForm5::sSpeedButton1Click() {
    if (const std::optional<QFont> chosen = prompts().pickFont(this, toQFont(dialog_))) {
        takeQFont(*chosen, dialog_);
        preview_ = dialog_;
        updatePreview();
    }
    try {
        writeFontRecord(iniPath_, dialog_);
    } catch (const std::exception& e) {
        prompts().error(this, QString::fromUtf8(e.what()));
    }
}

void TForm5::Panel1Click() {
    if (const std::optional<QColor> chosen = prompts().pickColour(this, background_)) {
        background_ = *chosen;
        updatePreview();
    }
}

void TForm5::sCheckBox1Click() {
    preview_.colour = sCheckBox1->isChecked() ? fromQColor(contrastColour(background_)) : dialog_.colour;
    updatePreview();
}

void TForm5::sEdit1Change() {
    Panel1->setText(sEdit1->text());
}

void TForm5::sSpeedButton2Click() {
    sEdit1->setText(sEdit1->text() + text(copyright_texts::kCopyrightSign));
}

void TForm5::sSpeedButton11Click() {
    settings_.writeText(keys::cptext, sEdit1->text());
    if (sRadioButton1->isChecked())
        settings_.writeInt(keys::cpos, 1);
    else if (sRadioButton2->isChecked())
        settings_.writeInt(keys::cpos, 2);
    settings_.writeText(keys::fname, dialog_.face);
    settings_.writeInt(keys::fsize, dialog_.pointSize);
    settings_.writeInt(keys::fcolor, dialog_.colour);
    settings_.writeBool(keys::autocolor, sCheckBox1->isChecked());
    accept();
}

void TForm5::sSpeedButton10Click() {
    reject();
}

} // namespace vistrel

#include "ui/batch/effect_window.h"

#include "batch/effect_entries.h"
#include "ui/batch/batch_texts.h"
#include "ui/common/control_registry.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace vistrel {

namespace {
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    using namespace batch_texts;
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(text(kEffectCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ControlBuilder build(this, QString::fromLatin1(kEffectTag));
    auto* layout = new QVBoxLayout(this);
    sLabel1 = build.make<QLabel>(this, "sLabel1", text(kEffectName));
    layout->addWidget(sLabel1);
    sComboBox1 = build.make<QComboBox>(this, "sComboBox1");
    sComboBox1->setEditable(false);
    for (const BatchEffectItem& item : kBatchEffects)
        sComboBox1->addItem(text(item.caption));
    sComboBox1->setCurrentIndex(0);
    layout->addWidget(sComboBox1);
    sLabel2 = build.make<QLabel>(this, "sLabel2", text(kAmount) + QLatin1Char('0'));
    layout->addWidget(sLabel2);
    sTrackBar1 = build.make<QSlider>(this, "sTrackBar1");
    sTrackBar1->setOrientation(Qt::Horizontal);
    sTrackBar1->setRange(0, kMaxBatchEffectAmount);
    sTrackBar1->setTickInterval(10);
    sTrackBar1->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(sTrackBar1);
    sLabel2->hide();
    sTrackBar1->hide();
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sSpeedButton11 = build.make<QToolButton>(this, "sSpeedButton11", text(kChooserOk));
    sSpeedButton10 = build.make<QToolButton>(this, "sSpeedButton10", text(kChooserCancel));
    for (QToolButton* button : {sSpeedButton11, sSpeedButton10}) {
        button->setMinimumWidth(70);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(sComboBox1, &QComboBox::currentIndexChanged, this, &TForm8::sComboBox1Change);
    connect(sTrackBar1, &QSlider::valueChanged, this, &TForm8::sTrackBar1Change);
    connect(sSpeedButton11, &QToolButton::clicked, this, &TForm8::sSpeedButton11Click);
    connect(sSpeedButton10, &QToolButton::clicked, this, &TForm8::sSpeedButton10Click);
    resize(251, 145);
}

// The slider clamps the amount to its range. Qt emits no change signal for an unchanged value:
// with the slider already at 40, setValue(40) would not reach sTrackBar1Change(), so the label and
// the visibility are refreshed explicitly.
void TForm8::prepare(int item, int amount) {
    sComboBox1->setCurrentIndex(item);
    sTrackBar1->setValue(amount);
    sTrackBar1Change();
    updateAmountVisibility();
}

int TForm8::item() const {
    return sComboBox1->currentIndex();
}

int TForm8::amount() const {
    return sTrackBar1->value();
}

QString TForm8::entry() const {
    return batch::effectEntry(item(), amount());
}

void TForm8::updateAmountVisibility() {
    const int index = sComboBox1->currentIndex();
    const bool withAmount = index >= 0 && index < kBatchEffectCount && kBatchEffects[index].hasAmount;
    sLabel2->setVisible(withAmount);
    sTrackBar1->setVisible(withAmount);
}

void TForm8::sComboBox1Change() {
    updateAmountVisibility();
}

void TForm8::sTrackBar1Change() {
    sLabel2->setText(text(batch_texts::kAmount) + QString::number(sTrackBar1->value()));
}

void TForm8::sSpeedButton11Click() {
    accept();
}

// Closes with the rejected result but resets nothing, so callers must check the dialog result
// before using entry().
void TForm8::sSpeedButton10Click() {
    reject();
}

void TForm8::showEvent(QShowEvent* event) {
    // Matches the amount controls to the current item before the base class handles the showing.
    updateAmountVisibility();
    QDialog::showEvent(event);
}

} // namespace vistrel

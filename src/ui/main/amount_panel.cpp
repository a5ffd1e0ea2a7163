/*
 * Runs an effect with an adjustable amount as a trial on the picture held by the host's model.
 * choose() sets the slider and asks for an undo point; only when that succeeds does pending_ take
 * the effect and the panel appear. From then on a slider release sends a try to the model, until
 * Apply keeps the shown picture or Cancel undoes the change. Both clear pending_, which tells the
 * other methods whether a trial is running.
 */
#include "ui/main/amount_panel.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/control_registry.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace vistrel {

using namespace main_texts;

AmountPanel::AmountPanel(QWidget* parent, ControlBuilder& controls, EditorHost& host)
    : FloatingPanel(parent, "AmmountPanel", QSize(338, 94), QPoint(80, 80), "sPanel9",
                    QString::fromUtf8(kEffectAmount), 4),
      host_(host) {
    controls.record(this);
    controls.record(titleStrip());
    QGridLayout* layout = grid();
    Strackbar1 = controls.make<QSlider>(this, "Strackbar1");
    Strackbar1->setOrientation(Qt::Horizontal);
    Strackbar1->setMinimum(kEffectAmountMinimum);
    // A starting value only; choose() puts in the effect's own maximum before the panel is shown
    // for it.
    Strackbar1->setMaximum(255);
    // With a page step of 0, the Page Up and Page Down keys leave the amount alone.
    Strackbar1->setPageStep(0);
    // What is being tried: the effect's name and the amount, beside the slider.
    // In the title row's right part; presses on it move the panel like the title's.
    AmountLabel = new QLabel(this);
    AmountLabel->setObjectName(QStringLiteral("AmountLabel"));
    AmountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(AmountLabel, 0, 1, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(Strackbar1, 1, 0, 1, 4);
    sCheckBox1 = controls.make<QCheckBox>(this, "sCheckBox1", QString::fromUtf8(kAutoPreview));
    sCheckBox1->setChecked(host_.settings().read(keys::previewing));
    layout->addWidget(sCheckBox1, 2, 0);
    auto* sSpeedButton12 = controls.make<QPushButton>(this, "sSpeedButton12", QString::fromUtf8(kApply));
    auto* sSpeedButton15 = controls.make<QPushButton>(this, "sSpeedButton15", QString::fromUtf8(kPreview));
    auto* sSpeedButton13 = controls.make<QPushButton>(this, "sSpeedButton13", QString::fromUtf8(kCancel));
    for (QPushButton* button : {sSpeedButton12, sSpeedButton15, sSpeedButton13})
        button->setFixedWidth(64);
    layout->addWidget(sSpeedButton12, 2, 1);
    layout->addWidget(sSpeedButton15, 2, 2);
    layout->addWidget(sSpeedButton13, 2, 3);
    layout->setColumnStretch(0, 1);

    // Mouse releases are delivered to the slider, not to this panel, so the panel has to watch for
    // them with an event filter.
    Strackbar1->installEventFilter(this);
    connect(Strackbar1, &QSlider::valueChanged, this, &AmountPanel::showAmount);
    connect(sSpeedButton12, &QPushButton::clicked, this, &AmountPanel::sSpeedButton12Click);
    connect(sSpeedButton15, &QPushButton::clicked, this, &AmountPanel::sSpeedButton15Click);
    connect(sSpeedButton13, &QPushButton::clicked, this, &AmountPanel::sSpeedButton13Click);
    connect(sCheckBox1, &QCheckBox::clicked, this, &AmountPanel::sCheckBox1Click);
}

bool AmountPanel::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the release before the slider does. The zero timer puts the try off until
    // control is back in the event loop, when the slider has finished its own handling and its
    // value is settled. Changes made with the keys only update the label, through valueChanged.
    if (watched == Strackbar1 && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, &AmountPanel::Strackbar1MouseUp);
    return FloatingPanel::eventFilter(watched, event);
}

void AmountPanel::sCheckBox1Click() { host_.settings().write(keys::previewing, sCheckBox1->isChecked()); }

void AmountPanel::choose(EffectId effect) {
    const EffectInfo& info = effectInfo(effect);
    // The maximum goes first because setValue() clamps to the current range: with 10 left over
    // from the last effect, a start of 50 would be cut to 10.
    Strackbar1->setMaximum(info.amountMaximum);
    Strackbar1->setValue(info.amountStart);
    host_.model().saveUndoPoint([this, effect](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        // Set before showAmount(), which blanks the label when nothing is pending. That call is
        // needed although the slider was set above: valueChanged came before pending_ held this
        // effect, or not at all if the value stayed the same.
        pending_ = effect;
        showAmount();
        show();
        raise();
        Strackbar1->setFocus(); // so Enter reaches the panel
    });
}

void AmountPanel::showAmount() {
    if (!pending_) {
        AmountLabel->clear();
        return;
    }
    const EffectInfo& info = effectInfo(*pending_);
    // The menu item's caption, so the name follows the language of the menus.
    const QObject* item =
        registeredControl(QString::fromLatin1(window_tags::kMain), QString::fromLatin1(info.objectName));
    QString name = item ? withoutMnemonic(captionOf(item)) : QString::fromUtf8(info.caption);
    name.replace(QStringLiteral("&&"), QStringLiteral("&"));
    AmountLabel->setText(name + QStringLiteral(": ") + QString::number(Strackbar1->value()));
}

void AmountPanel::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && pending_) {
        sSpeedButton12Click();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

void AmountPanel::Strackbar1MouseUp() {
    // A release while the editor is still busy is ignored.
    if (host_.model().busy() || !pending_)
        return;
    host_.model().amountTry(*pending_, Strackbar1->value(), sCheckBox1->isChecked(), host_.probeParams());
}

void AmountPanel::sSpeedButton15Click() {
    if (!host_.model().hasPicture())
        return;
    host_.model().showAndProbe(host_.probeParams());
}

void AmountPanel::sSpeedButton12Click() {
    // Cleared first, so a try still waiting on the zero timer finds nothing pending and returns
    // instead of changing the picture after Apply.
    pending_.reset();
    hide();
    host_.model().keepShownPicture();
}

void AmountPanel::sSpeedButton13Click() {
    // As in Apply, a waiting try is dropped. The undo then relies on the point that choose() saved
    // before the trial began.
    pending_.reset();
    hide();
    host_.undoLastChange();
}

} // namespace vistrel

// Effects from the menu: direct effects with their undo point, and the amount panel that
// tries an effect out with an automatic preview.
#include "ui/main/main_window.h"

#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "imaging/effect_table.h"
#include "imaging/stamp.h"
#include "ui/main/floating_panel.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

namespace vistrel {

using namespace main_texts;

// Lays out the panel on its grid: the slider spans all four columns of row 1, and row 2 holds the
// check box and the three buttons. Column 0 takes the spare width, which pushes the buttons to the
// right.
void TForm1::buildAmountPanel(QWidget* parent) {
    AmmountPanel = new FloatingPanel(parent, "AmmountPanel", QSize(338, 94), QPoint(80, 80), "sPanel9",
                                     QString::fromUtf8(kEffectAmount), 4);
    QGridLayout* grid = AmmountPanel->grid();
    Strackbar1 = new QSlider(Qt::Horizontal, AmmountPanel);
    Strackbar1->setObjectName(QStringLiteral("Strackbar1"));
    Strackbar1->setMinimum(1);
    // Only a starting value; chooseAmountEffect sets the maximum for each effect, while the
    // minimum stays 1.
    Strackbar1->setMaximum(255);
    // With a page step of 0, Page Up and Page Down leave the amount unchanged.
    Strackbar1->setPageStep(0);
    grid->addWidget(Strackbar1, 1, 0, 1, 4);
    sCheckBox1 = new QCheckBox(QString::fromUtf8(kAutoPreview), AmmountPanel);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    grid->addWidget(sCheckBox1, 2, 0);
    auto* sSpeedButton12 = new QPushButton(QString::fromUtf8(kApply), AmmountPanel);
    sSpeedButton12->setObjectName(QStringLiteral("sSpeedButton12"));
    auto* sSpeedButton15 = new QPushButton(QString::fromUtf8(kPreview), AmmountPanel);
    sSpeedButton15->setObjectName(QStringLiteral("sSpeedButton15"));
    auto* sSpeedButton13 = new QPushButton(QString::fromUtf8(kCancel), AmmountPanel);
    sSpeedButton13->setObjectName(QStringLiteral("sSpeedButton13"));
    for (QPushButton* button : {sSpeedButton12, sSpeedButton15, sSpeedButton13})
        button->setFixedWidth(64);
    grid->addWidget(sSpeedButton12, 2, 1);
    grid->addWidget(sSpeedButton15, 2, 2);
    grid->addWidget(sSpeedButton13, 2, 3);
    grid->setColumnStretch(0, 1);

    Strackbar1->installEventFilter(this);
    connect(sSpeedButton12, &QPushButton::clicked, this, &TForm1::sSpeedButton12Click);
    connect(sSpeedButton15, &QPushButton::clicked, this, &TForm1::sSpeedButton15Click);
    connect(sSpeedButton13, &QPushButton::clicked, this, &TForm1::sSpeedButton13Click);
    // clicked is emitted for user clicks but not for setChecked, so setting the box from code does
    // not write the setting.
    connect(sCheckBox1, &QCheckBox::clicked, this, &TForm1::sCheckBox1Click);
}

void TForm1::sCheckBox1Click() { settings().writeBool(keys::previewing, sCheckBox1->isChecked()); }

void TForm1::sSpeedButton4Click() {
    if (!state_.hasPicture())
        return;
    EffectsMenu->popup(QCursor::pos());
}

} // namespace vistrel

namespace vistrel {

// Builds the menu in one pass over the table, opening a new submenu whenever the group or subgroup
// name differs from the previous row. Rows of one group must therefore be adjacent: the order A,
// A, B gives two submenus, but A, B, A would give three, two of them with the same name.
void TForm1::buildEffectsMenu() {
    EffectsMenu = new QMenu(this);
    EffectsMenu->setObjectName(QStringLiteral("EffectsMenu"));
    QMenu* group = nullptr;
    QMenu* subgroup = nullptr;
    QString groupName;
    QString subgroupName;
    for (const EffectInfo& effect : effectTable()) {
        const QString thisGroup = QString::fromUtf8(effect.group);
        if (thisGroup != groupName) {
            // Read only on the first row of a group; on later rows the flag has no effect.
            if (effect.separatorBefore)
                EffectsMenu->addSeparator();
            group = EffectsMenu->addMenu(thisGroup);
            group->setObjectName(thisGroup);
            groupName = thisGroup;
            // Without this, a subgroup with the same name in the next group would be added to the
            // previous group's submenu.
            subgroupName.clear();
        }
        QMenu* target = group;
        if (effect.subgroup) {
            const QString thisSubgroup = QString::fromUtf8(effect.subgroup);
            if (thisSubgroup != subgroupName) {
                subgroup = group->addMenu(thisSubgroup);
                subgroup->setObjectName(thisSubgroup);
                subgroupName = thisSubgroup;
            }
            target = subgroup;
        } else {
            // An effect placed directly in the group ends the current subgroup, so a later row
            // naming it again opens a new submenu.
            subgroupName.clear();
        }
        QAction* action = target->addAction(QString::fromUtf8(effect.caption));
        action->setObjectName(QString::fromLatin1(effect.objectName));
        // The lambdas keep a plain number instead of a reference to the table row.
        const int id = int(effect.id);
        if (effect.takesAmount())
            connect(action, &QAction::triggered, this, [this, id] { chooseAmountEffect(id); });
        else
            connect(action, &QAction::triggered, this, [this, id] { runEffect(id); });
    }
}

// Applies an effect that needs no amount: working copy, effect, display, probe, captions. If
// either of the first two steps throws, the message is shown and the rest is skipped.
void TForm1::runEffect(int effectId) {
    if (!state_.hasPicture())
        return;
    setBusy(true);
    try {
        // Must come before the effect, since undo goes back to this file; saved afterwards, it
        // would already hold the change.
        saveWorkingCopy();
        applyEffect(EffectId(effectId), state_.working, 0, state_.scratch);
    } catch (const std::exception& e) {
        // The busy panel stays until the next probe, as after any failed change.
        showError(QString::fromUtf8(e.what()));
        return;
    }
    showWorkingPicture();
    runCompressionProbe();
    setResolutionCaptions(state_.working.width(), state_.working.height());
}

// Prepares the panel for one effect without applying anything yet. If the working copy cannot be
// written, the panel is not opened and pendingEffect_ keeps its old value.
void TForm1::chooseAmountEffect(int effectId) {
    if (!state_.hasPicture())
        return;
    const EffectInfo& effect = effectInfo(EffectId(effectId));
    // The maximum goes first, because setValue clamps: with an old maximum of 10, a start value of
    // 50 would end up as 10.
    Strackbar1->setMaximum(effect.amountMaximum);
    Strackbar1->setValue(effect.amountStart);
    try {
        saveWorkingCopy();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    pendingEffect_ = effectId;
    AmmountPanel->show();
    AmmountPanel->raise();
}

// Applies the pending effect at the slider's amount. A release while the busy panel is showing is
// ignored, and a pendingEffect_ of -1 means there is nothing to apply.
void TForm1::Strackbar1MouseUp() {
    if (!PROGRESSPANEL->isHidden())
        return;
    setBusy(true);
    try {
        if (pendingEffect_ >= 0) {
            const EffectInfo& effect = effectInfo(EffectId(pendingEffect_));
            applyEffect(effect.id, state_.working, Strackbar1->value(), state_.scratch);
            // Solarize and Posterize compute into the scratch picture; the working picture
            // takes its pixels by copy, so a release without preview also applies them.
            if (effect.kind == EffectKind::AmountIntoScratch)
                state_.working = state_.scratch;
            if (sCheckBox1->isChecked()) {
                showWorkingPicture();
                runCompressionProbe();
                // After an automatic preview the picture is reloaded from the saved copy, so
                // trying 40 and then 60 gives 60 on the original, not 60 on top of 40.
                state_.working = loadPicture(state_.workingCopyPath());
            }
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Reached after a failure too, because the exception is caught above; otherwise later releases
    // would be ignored.
    setBusy(false);
}

void TForm1::sSpeedButton15Click() {
    if (!state_.hasPicture())
        return;
    showWorkingPicture();
    runCompressionProbe();
}

void TForm1::sSpeedButton12Click() {
    pendingEffect_ = -1;
    AmmountPanel->hide();
    if (const SharedPicture& shown = Image1->picture())
        state_.working = *shown;
}

// Cancelling runs the normal undo handler, which relies on the working copy saved when the effect
// was chosen.
void TForm1::sSpeedButton13Click() {
    pendingEffect_ = -1;
    AmmountPanel->hide();
    sSpeedButton9Click();
}

// The working copy is saved before the stamp is drawn, so the stamp can be undone. An error in
// either step skips the display and the probe.
void TForm1::Addtopicture1Click() {
    if (!state_.hasPicture())
        return;
    try {
        saveWorkingCopy();
        stampFromSettings(state_.working, settings(), *stampFont_, logicalDpiY());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    showWorkingPicture();
    runCompressionProbe();
}

} // namespace vistrel

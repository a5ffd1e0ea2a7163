#pragma once
// The floating "Effect amount" panel: tries an effect that takes an amount out on the working
// picture, with an automatic preview on every slider release, and applies or cancels it.
#include "imaging/effect_table.h"
#include "ui/main/floating_panel.h"

#include <optional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QSlider;

namespace vistrel {

class ControlBuilder;
class EditorHost;

class AmountPanel : public FloatingPanel {
    Q_OBJECT
public:
    // A hidden panel named "AmmountPanel" over parent; its controls are made through controls.
    AmountPanel(QWidget* parent, ControlBuilder& controls, EditorHost& host);

    // Chosen from the Effects menu: sets the slider's range and start for the effect, saves
    // the undo point and shows the panel.
    void choose(EffectId effect);
    // The effect being tried, if any.
    std::optional<EffectId> pendingEffect() const { return pending_; }

public slots:
    void Strackbar1MouseUp();
    void sSpeedButton12Click(); // Apply
    void sSpeedButton13Click(); // Cancel
    void sSpeedButton15Click(); // Preview
    void sCheckBox1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter applies, as "Apply" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The effect's name (as its menu item reads) and the slider's amount.
    void showAmount();

    EditorHost& host_;
    std::optional<EffectId> pending_;
    QSlider* Strackbar1 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QLabel* AmountLabel = nullptr;
};

} // namespace vistrel

#pragma once
// The commands that change the working picture: the effects (direct ones at once, those with
// an amount through the amount panel), the resize panel, undo and the copyright stamp. Each
// asks the editor model for the work with the quality bar's probe parameters.
#include "imaging/effect_table.h"

#include <QObject>

#include <memory>

class QMenu;
class QWidget;

namespace vistrel {

class AmountPanel;
class EditorHost;
class ResizePanel;
struct StampFont;

class EditCommands : public QObject {
    Q_OBJECT
public:
    EditCommands(QWidget* window, EditorHost& host, QMenu* effectsMenu, AmountPanel* amount, ResizePanel* resize);
    ~EditCommands() override;

    // The Effects menu at the pointer (the toolbar button).
    void showEffectsMenu();
    // An effect chosen in the menu: one with an amount opens the amount panel, the others run.
    void chooseEffect(EffectId id, bool takesAmount);
    void toggleResize();
    void undo();
    // Draws the copyright text with the stored settings and font.
    void stamp();

private:
    void runEffect(EffectId id);

    QWidget* window_;
    EditorHost& host_;
    QMenu* effectsMenu_;
    AmountPanel* amount_;
    ResizePanel* resize_;
    std::unique_ptr<StampFont> stampFont_;
};

} // namespace vistrel

#pragma once
// The floating "Resize" panel: new width and height for the working picture, optionally tied
// to its aspect ratio, and the resize itself.
#include "ui/main/floating_panel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace vistrel {

class ControlBuilder;
class EditorHost;

class ResizePanel : public FloatingPanel {
    Q_OBJECT
public:
    // A hidden panel named "ResizePAnel" over parent; its controls are made through controls.
    ResizePanel(QWidget* parent, ControlBuilder& controls, EditorHost& host);

    // A newly loaded picture's size goes into the fields.
    void setPictureSize(int width, int height);
    // Shows the panel when hidden, hides it when shown.
    void toggle();

public slots:
    void sSpeedButton10Click(); // Cancel
    void sSpeedButton11Click(); // Resize
    void sCheckBox3Click();
    void sRadioButton1Click();
    void sRadioButton2Click();
    void sSpinEdit1Change();
    void sSpinEdit2Change();

private:
    void recomputeAspect(bool fromX);
    void updateFieldStates();

    EditorHost& host_;
    QLineEdit* sSpinEdit1 = nullptr;
    QLineEdit* sSpinEdit2 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QCheckBox* SharpCheckBox = nullptr; // the "sharp" setting
    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;
};

} // namespace vistrel

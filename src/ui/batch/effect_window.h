#pragma once
// The batch effect chooser: one of seven adjustments and, for four of them, an amount. The
// batch window prepares it, shows it modally and takes the entry it builds.
#include <QDialog>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace vistrel {

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    // Selects the item and sets the amount; the slider and its label show for items 1 to 4.
    void prepare(int item, int amount);
    int item() const;
    int amount() const;
    // The effect entry of the chosen item and amount ("Contrast|128", "Rotate 90CW").
    QString entry() const;

public slots:
    void sComboBox1Change();
    void sTrackBar1Change();
    void sSpeedButton11Click(); // "Ok"
    void sSpeedButton10Click(); // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateAmountVisibility();

    QLabel* sLabel1 = nullptr;
    QComboBox* sComboBox1 = nullptr;
    QLabel* sLabel2 = nullptr;
    QSlider* sTrackBar1 = nullptr;
    QToolButton* sSpeedButton11 = nullptr;
    QToolButton* sSpeedButton10 = nullptr;
};

} // namespace vistrel

#pragma once
// The batch window's X and Y fields: digits only, no upper limit; while typing every value is
// taken as it stands (an empty field counts as 0), and on leaving the field a value below the
// minimum, or an empty field, becomes the minimum. The arrows and keys never step below the
// minimum.
#include <QSpinBox>

namespace vistrel {

class SpinField : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinField(QWidget* parent = nullptr);

    static constexpr int kMinimum = 5;

    // The field's number as typed: 0 when empty.
    int typedValue() const;

signals:
    // Every change of the text, with the number it stands for (0 when empty).
    void typedValueChanged(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void fixup(QString& input) const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void report();
    void raiseToMinimum();

    int reported_ = 0;
};

} // namespace vistrel

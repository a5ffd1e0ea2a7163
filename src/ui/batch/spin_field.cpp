#include "ui/batch/spin_field.h"

#include <QLineEdit>

#include <algorithm>
#include <climits>

namespace vistrel {

SpinField::SpinField(QWidget* parent) : QSpinBox(parent) {
    // The range starts at 0 so that values below the minimum can be typed (and stored) on the
    // way to a larger one; leaving the field raises them.
    setRange(0, INT_MAX);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // Typing changes the line edit's text; setValue changes the value with the line edit's
    // signals blocked. Either way the number is reported once per change.
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinField::report);
    connect(this, &QSpinBox::valueChanged, this, &SpinField::report);
    connect(this, &QSpinBox::editingFinished, this, &SpinField::raiseToMinimum);
}

void SpinField::report() {
    const int value = typedValue();
    if (value == reported_)
        return;
    reported_ = value;
    emit typedValueChanged(value);
}

void SpinField::raiseToMinimum() {
    if (typedValue() < kMinimum)
        setValue(kMinimum);
    report(); // also when the value was the minimum already and only the text was empty
}

int SpinField::typedValue() const {
    bool ok = false;
    const int value = lineEdit()->text().toInt(&ok);
    return ok ? value : 0;
}

QValidator::State SpinField::validate(QString& input, int&) const {
    if (input.isEmpty())
        return QValidator::Intermediate;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    bool ok = false;
    input.toInt(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

void SpinField::fixup(QString& input) const {
    bool ok = false;
    const int value = input.toInt(&ok);
    if (!ok || value < kMinimum)
        input = QString::number(kMinimum);
}

void SpinField::stepBy(int steps) {
    const qint64 stepped = qint64(typedValue()) + steps;
    setValue(int(std::clamp<qint64>(stepped, kMinimum, maximum())));
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (isReadOnly())
        return enabled;
    if (typedValue() > kMinimum)
        enabled |= StepDownEnabled;
    if (typedValue() < maximum())
        enabled |= StepUpEnabled;
    return enabled;
}

void SpinField::focusOutEvent(QFocusEvent* event) {
    raiseToMinimum();
    QSpinBox::focusOutEvent(event);
}

} // namespace vistrel

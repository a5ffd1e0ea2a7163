#pragma once
// A row of seven-segment digits: lit segments in a chosen colour, unlit segments dark grey,
// on a transparent background.
#include <QColor>
#include <QWidget>

namespace vistrel {

class DigitDisplay : public QWidget {
    Q_OBJECT
public:
    explicit DigitDisplay(int digits, QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);
    QColor litColour() const { return lit_; }
    void setLitColour(const QColor& colour);
    // The digits shown, most significant first (leading zeros blank).
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int digits_;
    int value_ = 0;
    QColor lit_{0, 255, 0};
};

} // namespace vistrel

/*
 * Paints a number as a fixed row of seven-segment cells. text() turns the value into at most
 * digits_ characters, and paintEvent pads them on the left and fills every segment rectangle in
 * either the lit or the unlit colour. Changing the value or the colour only schedules a repaint.
 */
#include "ui/main/digit_display.h"

#include <QPainter>

#include <array>

namespace vistrel {

namespace {
constexpr int kDigitWidth = 6;
constexpr int kDigitHeight = 14;
constexpr int kGap = 2;
const QColor kUnlit(72, 72, 72);

// Segments a..g lit for each digit.
constexpr std::array<std::uint8_t, 10> kSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Segment rectangles inside a 6 x 14 cell: a top, b upper right, c lower right, d bottom,
// e lower left, f upper left, g middle.
const std::array<QRect, 7> kSegmentRects{QRect(1, 0, 4, 1), QRect(5, 1, 1, 5),  QRect(5, 8, 1, 5),
                                          QRect(1, 13, 4, 1), QRect(0, 8, 1, 5), QRect(0, 1, 1, 5),
                                          QRect(1, 6, 4, 2)};
} // namespace

DigitDisplay::DigitDisplay(int digits, QWidget* parent) : QWidget(parent), digits_(digits) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DigitDisplay::setValue(int value) {
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void DigitDisplay::setLitColour(const QColor& colour) {
    lit_ = colour;
    update();
}

QString DigitDisplay::text() const {
    QString digits = QString::number(value_);
    // Too long a number keeps its last digits: 1234 on three digits shows 234.
    if (digits.size() > digits_)
        digits = digits.right(digits_);
    return digits;
}

// Each cell carries its own gap, so three digits ask for 24 x 16 pixels.
QSize DigitDisplay::sizeHint() const { return {digits_ * (kDigitWidth + kGap), kDigitHeight + 2}; }

void DigitDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString shown = text().rightJustified(digits_, u' ');
    for (int i = 0; i < digits_; ++i) {
        const QChar c = shown.at(i);
        // Padding spaces and other characters that are not digits light no segment.
        const std::uint8_t lit = c.isDigit() ? kSegments[std::size_t(c.digitValue())] : 0;
        const QPoint origin(i * (kDigitWidth + kGap), 1);
        // Bit s belongs to rectangle s, so both tables must keep the same segment order.
        for (std::size_t s = 0; s < kSegmentRects.size(); ++s)
            painter.fillRect(kSegmentRects[s].translated(origin), (lit >> s) & 1 ? lit_ : kUnlit);
    }
}

} // namespace vistrel

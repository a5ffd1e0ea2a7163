/*
 * Draws the heat ramp column by column with the same heatColour() scale it labels. setScale()
 * stores the two numbers that the tool tip and the painting share, and sizeHint() reserves room
 * for the widest label, so the legend keeps its size when the scale changes.
 */
#include "ui/main/difference_legend.h"

#include "core/difference_map.h"
#include "ui/main/main_window_texts.h"

#include <QPainter>

namespace vistrel {

namespace {
constexpr int kRampWidth = 96;
constexpr int kGap = 4;
constexpr int kPadding = 5;
} // namespace

DifferenceLegend::DifferenceLegend(QWidget* parent)
    : QWidget(parent), hintFormat_(QString::fromUtf8(main_texts::kLegendHint)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DifferenceLegend::setScale(int fullScale, int largest) {
    // At least 1, so a map without differences still gets a ramp, from 0 to 1.
    fullScale_ = std::max(1, fullScale);
    largest_ = largest;
    // The ramp's right end is the full scale; anything larger is drawn as white too.
    setToolTip(hintFormat_.arg(fullScale_).arg(largest_));
    updateGeometry();
    update();
}

void DifferenceLegend::setHintFormat(const QString& format) {
    hintFormat_ = format;
    // Refilled with the last numbers, so a new format shows without another setScale().
    setToolTip(hintFormat_.arg(fullScale_).arg(largest_));
}

QSize DifferenceLegend::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("0")) + kRampWidth +
                metrics.horizontalAdvance(QStringLiteral("255+")) + 2 * kGap + 2 * kPadding,
            std::max(14, metrics.height()) + 2 * kPadding};
}

void DifferenceLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A dark translucent plate keeps the legend readable over any part of the map.
    painter.fillRect(rect(), QColor(0, 0, 0, 190));
    painter.translate(kPadding, kPadding);
    const int width = this->width() - 2 * kPadding;
    const int height = this->height() - 2 * kPadding;
    const QFontMetrics metrics = fontMetrics();
    const QString low = QStringLiteral("0");
    // With a full scale of 40 and a largest difference of 90 this reads "40+".
    const QString high = QString::number(fullScale_) + (largest_ > fullScale_ ? QStringLiteral("+") : QString());
    const int lowWidth = metrics.horizontalAdvance(low);
    const int rampLeft = lowWidth + kGap;
    // The 4 pixels held back leave room for the frame: a height of 14 gives a ramp of 10 starting
    // at 2.
    const int rampHeight = std::min(height - 4, 10);
    const int rampTop = (height - rampHeight) / 2;
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, lowWidth, height), Qt::AlignVCenter | Qt::AlignLeft, low);
    for (int x = 0; x < kRampWidth; ++x) {
        // Adding half the divisor rounds to nearest. At full scale 255, column 1 gives (255 + 47)
        // / 95 = 3, and column 95 gives exactly 255.
        const int value = int((long(x) * fullScale_ + (kRampWidth - 1) / 2) / (kRampWidth - 1));
        const auto bgr = heatColour(value, fullScale_);
        // heatColour() returns blue first, so the order is turned round for QColor.
        painter.fillRect(rampLeft + x, rampTop, 1, rampHeight, QColor(bgr[2], bgr[1], bgr[0]));
    }
    painter.drawRect(rampLeft - 1, rampTop - 1, kRampWidth + 1, rampHeight + 1);
    painter.drawText(QRect(rampLeft + kRampWidth + kGap, 0, width - rampLeft - kRampWidth - kGap, height),
                     Qt::AlignVCenter | Qt::AlignLeft, high);
}

} // namespace vistrel

/*
 * The lowered minimum width lets a layout squeeze the label, and each paint elides text() afresh
 * for the current width, so no shortened copy is kept.
 */
#include "ui/main/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace vistrel {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for a few letters and the dots; the rest is the layout's to give.
    const QSize whole = QLabel::minimumSizeHint();
    // The bracket is what the label adds around its text: hint 120, text 100 and sample 40 give
    // 60.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("Com...")) +
                      (whole.width() - fontMetrics().horizontalAdvance(text()));
    // Text narrower than the sample keeps its whole width.
    return {std::min(whole.width(), std::max(least, 0)), whole.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

} // namespace vistrel

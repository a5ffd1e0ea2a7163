#include "ui/main/caption_bar.h"

#include <QPainter>
#include <QStyle>

namespace vistrel {

CaptionBar::CaptionBar(QWidget* parent) : QFrame(parent) {}

void CaptionBar::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void CaptionBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // On a narrow bar (a small screen, a large scale factor) the caption gives way to the
    // controls rather than being drawn over them.
    const QRect text = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                           fontMetrics().size(Qt::TextSingleLine, caption_), rect());
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().intersects(text))
            return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter, caption_);
}

} // namespace vistrel

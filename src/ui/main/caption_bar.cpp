/*
 * Stores the caption and repaints the bar when it changes, drawing the text after the frame so
 * that it lies on top.
 */
#include "ui/main/caption_bar.h"

#include <QPainter>

namespace vistrel {

CaptionBar::CaptionBar(QWidget* parent) : QFrame(parent) {}

void CaptionBar::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void CaptionBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

} // namespace vistrel

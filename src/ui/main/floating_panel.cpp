#include "ui/main/floating_panel.h"

#include <QMouseEvent>

namespace vistrel {

FloatingPanel::FloatingPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    hide();
}

void FloatingPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    grab_ = event->position().toPoint();
    raise();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !parentWidget())
        return;
    QPoint target = mapToParent(event->position().toPoint()) - grab_;
    // Keep the panel reachable inside its parent.
    const QRect area = parentWidget()->rect();
    target.setX(std::clamp(target.x(), 0, std::max(0, area.width() - width())));
    target.setY(std::clamp(target.y(), 0, std::max(0, area.height() - height())));
    move(target);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

} // namespace vistrel

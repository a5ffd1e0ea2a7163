#include "ui/main/floating_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

namespace vistrel {

FloatingPanel::FloatingPanel(QWidget* parent, const char* name, QSize size, QPoint position, const char* titleName,
                             const QString& title, int columns)
    : QFrame(parent) {
    setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(size);
    move(position);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(6, 4, 6, 6);
    strip_ = new QLabel(title, this);
    strip_->setObjectName(QString::fromLatin1(titleName));
    strip_->setAlignment(Qt::AlignCenter);
    strip_->setEnabled(false);
    strip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid_->addWidget(strip_, 0, 0, 1, columns);
    hide();
}

void FloatingPanel::mousePressEvent(QMouseEvent* event) {
    // Any button moves the panel, as a window's title bar moves its window.
    dragging_ = true;
    grab_ = event->position().toPoint();
    raise();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !parentWidget())
        return;
    // Subtracting the grabbed point keeps the same spot of the panel under the pointer, instead of
    // its corner jumping there.
    QPoint target = mapToParent(event->position().toPoint()) - grab_;
    // Keep the panel reachable inside its parent.
    const QRect area = parentWidget()->rect();
    // A 409 wide panel in an 800 wide parent stays within x 0 to 391. The inner max keeps the
    // clamp's bounds in order when the panel is larger than its parent.
    target.setX(std::clamp(target.x(), 0, std::max(0, area.width() - width())));
    target.setY(std::clamp(target.y(), 0, std::max(0, area.height() - height())));
    move(target);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The drag ends when the last held button is let go.
    if (event->buttons() == Qt::NoButton)
        dragging_ = false;
}

} // namespace vistrel

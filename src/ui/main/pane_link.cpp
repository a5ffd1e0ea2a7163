/*
 * Keeps two scroll areas at the same position and lets a left-button drag on either picture move
 * both. Scroll bar changes go through follow, which copies one bar to its counterpart; drags go
 * through pan, which sets all four bars itself. Both raise syncing_ while they write, because each
 * written bar reports its change straight back to follow.
 */
#include "ui/main/pane_link.h"

#include "ui/main/picture_view.h"

#include <QScrollArea>
#include <QScrollBar>

namespace vistrel {

PaneLink::PaneLink(QScrollArea* leftBox, PictureView* leftView, QScrollArea* rightBox, PictureView* rightView,
                   QObject* parent)
    : QObject(parent), leftBox_(leftBox), rightBox_(rightBox) {
    for (QScrollArea* box : {leftBox_, rightBox_}) {
        connect(box->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this, box] { follow(box, Qt::Horizontal); });
        connect(box->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, box] { follow(box, Qt::Vertical); });
    }
    for (PictureView* view : {leftView, rightView}) {
        connect(view, &PictureView::pressed, this, [this](QPoint p) { dragOrigin_ = p; });
        // The drag origin is not updated while moving: the picture moves with the scroll, so
        // the picture point under the pointer stays the grabbed point.
        connect(view, &PictureView::moved, this,
                [this](QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
                    // The button must be the left one alone and without modifier keys; other
                    // combinations do not pan.
                    if (buttons == Qt::LeftButton && modifiers == Qt::NoModifier)
                        pan(p);
                });
    }
}

void PaneLink::follow(QScrollArea* from, Qt::Orientation orientation) {
    // setValue emits valueChanged before it returns, so without this test the second bar would
    // write back to the first. If its range is shorter, it would pull the first back to its own
    // limit.
    if (syncing_)
        return;
    syncing_ = true;
    QScrollArea* to = from == leftBox_ ? rightBox_ : leftBox_;
    if (orientation == Qt::Horizontal)
        to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
    else
        to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    syncing_ = false;
}

void PaneLink::pan(QPoint current) {
    syncing_ = true;
    QScrollBar* v = rightBox_->verticalScrollBar();
    QScrollBar* h = rightBox_->horizontalScrollBar();
    // The scroll moves against the pointer: grabbed at y 100 and now at 80, a bar at 50 goes to
    // 70, and the picture moves up by 20.
    v->setValue(v->value() + (dragOrigin_.y() - current.y()));
    h->setValue(h->value() + (dragOrigin_.x() - current.x()));
    // The left box gets the value read back from the right one, which the bar has already limited
    // to its range, and not the computed sum.
    leftBox_->verticalScrollBar()->setValue(v->value());
    leftBox_->horizontalScrollBar()->setValue(h->value());
    syncing_ = false;
}

} // namespace vistrel

#pragma once
// The two picture panes move as one: scrolling either box scrolls the other to the same values,
// and dragging either picture with the left button (no modifier) pans both, so the same picture
// point stays under the pointer in each pane.
#include <QObject>
#include <QPoint>

class QScrollArea;

namespace vistrel {

class PictureView;

class PaneLink : public QObject {
    Q_OBJECT
public:
    // The boxes must hold their views.
    PaneLink(QScrollArea* leftBox, PictureView* leftView, QScrollArea* rightBox, PictureView* rightView,
             QObject* parent = nullptr);

private:
    void follow(QScrollArea* from, Qt::Orientation orientation);
    void pan(QPoint current);

    QScrollArea* leftBox_;
    QScrollArea* rightBox_;
    QPoint dragOrigin_;
    bool syncing_ = false;
};

} // namespace vistrel

#pragma once
// A panel floating over the editor's panes that the user moves by pressing the mouse on its
// background and dragging, like a window by its title bar.
#include <QFrame>

namespace vistrel {

class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint grab_;
    bool dragging_ = false;
};

} // namespace vistrel

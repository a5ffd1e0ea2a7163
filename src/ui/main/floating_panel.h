#pragma once
// A panel floating over the editor's panes that the user moves by pressing the mouse on its
// background and dragging, like a window by its title bar.
#include <QFrame>

class QGridLayout;
class QLabel;

namespace vistrel {

class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    // A hidden panel of the given size at the given place, with a grid whose first row is a
    // title strip spanning `columns` columns. The strip is disabled and lets presses through,
    // so a press on it moves the panel.
    FloatingPanel(QWidget* parent, const char* name, QSize size, QPoint position, const char* titleName,
                  const QString& title, int columns);

    QGridLayout* grid() const { return grid_; }
    // The title strip: a named label carrying the panel's caption.
    QLabel* titleStrip() const { return strip_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QGridLayout* grid_ = nullptr;
    QLabel* strip_ = nullptr;
    QPoint grab_;
    bool dragging_ = false;
};

} // namespace vistrel

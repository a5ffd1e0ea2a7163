#pragma once
// The split view: the output pane alone shows the input left and the output right of a
// divider, at the panes' shared zoom and scroll; the input pane steps aside. The divider keeps
// its place in the pane while the picture scrolls; it is dragged with the mouse or moved with
// Shift + Left / Right. Whether the view is split and where the divider stands are settings.
#include <QObject>

class QAction;
class QMenu;
class QScrollArea;
class QShortcut;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vistrel {

class ControlBuilder;
class PictureView;
class SettingsStore;

class SplitView : public QObject {
    Q_OBJECT
public:
    // The divider's range and keyboard step, in per mille of the pane's width.
    static constexpr int kWhole = 1000;
    static constexpr int kKeyStep = 20;
    // How near the divider (widget pixels) a press grabs it instead of panning.
    static constexpr int kGrab = 6;

    SplitView(QWidget* window, SettingsStore& settings, QWidget* inputPane, QScrollArea* outputBox,
              PictureView* input, PictureView* output, QTabWidget* outputTabs);

    // The View menu item "Splitview1" and a toolbar button for it ("SplitButton").
    QAction* addMenuItem(ControlBuilder& controls, QMenu* menu);
    QToolButton* makeButton(QWidget* toolbar);

    bool split() const { return split_; }
    int divider() const { return divider_; }
    void setSplit(bool on);
    // Per mille of the pane's width, kept inside it.
    void setDivider(int perMille);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the divider where it belongs in the output view's coordinates.
    void place();
    int dividerInPane() const; // viewport x of the divider

    QWidget* window_;
    SettingsStore& settings_;
    QWidget* inputPane_;
    QScrollArea* box_;
    QWidget* viewport_ = nullptr; // box_'s viewport
    PictureView* input_;
    PictureView* output_;
    QTabWidget* tabs_;
    QAction* action_ = nullptr;
    QShortcut* left_ = nullptr;
    QShortcut* right_ = nullptr;
    bool split_ = false;
    int divider_ = kWhole / 2;
    bool dragging_ = false;
};

} // namespace vistrel

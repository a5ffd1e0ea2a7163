#pragma once
// The one zoom factor of the editor's two picture panes. Both views are drawn at the same
// factor and both scroll boxes keep the same scroll values, so the same picture point shows
// at the same place in each pane. The factor is either "fit" (the whole picture fits the
// smaller pane, never enlarged beyond 100%) or one of the fixed steps, changed by Ctrl +
// mouse wheel about the cursor or by the View menu items about the centre of the view.
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace vistrel {

class ControlBuilder;
class PictureView;
class TextEntry;

class PaneZoom : public QObject {
    Q_OBJECT
public:
    // The factors in percent, smallest first.
    static constexpr std::array<int, 11> kSteps{25, 33, 50, 67, 100, 150, 200, 300, 400, 600, 800};

    // Starts at 100%. The boxes must hold their views.
    PaneZoom(QScrollArea* leftBox, PictureView* leftView, QScrollArea* rightBox, PictureView* rightView,
             QObject* parent = nullptr);

    // 1 is 100%: one picture pixel per device pixel, also on a scaled screen; in fit mode the
    // factor that fits.
    double factor() const { return factor_; }
    bool fitting() const { return fitting_; }

    // The mode a setting keeps: 0 fits, otherwise a factor in percent (one of the steps).
    void startWithMode(int mode);

    // Appends Zoomin1, Zoomout1, Actualsize1 and Zoomtofit1 to the menu.
    void addMenuItems(ControlBuilder& controls, QMenu* menu);
    // The label shows the factor from now on; in fit mode through `fitFormat` ("Fit %1%"),
    // whose changes it follows.
    void setReadout(QLabel* label, TextEntry* fitFormat);

    // `notches` steps in (positive) or out from the current factor, keeping the picture point
    // under `anchor` (viewport coordinates of `box`, one of the two boxes) where it is.
    // Beyond the first or last step nothing changes.
    void step(int notches, QScrollArea* box, QPointF anchor);

signals:
    // The user chose a mode (0 fit, otherwise the factor in percent).
    void modeChosen(int mode);

public slots:
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(double factor, QScrollArea* box, QPointF anchor);
    double fitFactor() const;
    // Device pixels per widget pixel of the views, and the views' own zoom for a factor.
    double pixelRatio() const;
    double viewZoom(double factor) const;
    void refit();
    QPointF centre() const;
    void showFactor();

    QScrollArea* leftBox_;
    // The boxes' viewports, which the event filter watches. Events are matched against these
    // pointers alone: a viewport still sends events while its box is being destroyed, and the
    // box must not be called then.
    QObject* leftViewport_;
    QObject* rightViewport_;
    PictureView* leftView_;
    QScrollArea* rightBox_;
    PictureView* rightView_;
    QPointer<QLabel> readout_;
    QPointer<TextEntry> fitFormat_;
    double factor_ = 1.0;
    bool fitting_ = false;
    bool applying_ = false;
    int wheelRest_ = 0; // wheel movement short of a whole notch
};

} // namespace vistrel

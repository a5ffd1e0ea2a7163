/*
 * Turns wheel turns, menu commands, resizes and new pictures into one factor for both panes. Once
 * set up, each change ends in apply, which stores the factor, rezooms both views, scrolls both
 * boxes to the same place and refreshes the readout. Choosing a step or actual size leaves fit
 * mode; while fit mode is on, refit works the factor out again when a viewport is resized or a
 * view gets a picture. Choices made by the user are announced through modeChosen, but
 * startWithMode and refit stay silent.
 */
#include "ui/main/pane_zoom.h"

#include "ui/common/control_registry.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/common/text_entry.h"
#include "ui/main/picture_view.h"
#include "ui/main/zoom_texts.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vistrel {

namespace {
QString text(const char* literal) { return QString::fromUtf8(literal); }

// Factors closer than this count as equal (a fit factor of 0.4999999 is not below 50%).
constexpr double kSame = 1e-6;
constexpr int kNotch = 120; // wheel angle of one notch, in eighths of a degree

// Without a picture this is the invalid size (-1, -1), so expandedTo in fitFactor simply takes the
// other view's size.
QSize pictureSize(const PictureView* view) {
    const SharedPicture& picture = view->picture();
    return picture ? QSize(picture->width(), picture->height()) : QSize();
}
} // namespace

PaneZoom::PaneZoom(QScrollArea* leftBox, PictureView* leftView, QScrollArea* rightBox, PictureView* rightView,
                   QObject* parent)
    : QObject(parent), leftBox_(leftBox), leftViewport_(leftBox->viewport()), rightViewport_(rightBox->viewport()),
      leftView_(leftView), rightBox_(rightBox), rightView_(rightView) {
    // The viewports are watched, not the boxes: they receive the wheel and resize events, and a
    // filter installed later runs first, so Ctrl + wheel can be taken before the box scrolls.
    for (QObject* viewport : {leftViewport_, rightViewport_}) {
        viewport->installEventFilter(this);
        // A viewport that ends (with its box) is no longer watched.
        connect(viewport, &QObject::destroyed, this, [this](QObject* gone) {
            if (gone == leftViewport_)
                leftViewport_ = nullptr;
            if (gone == rightViewport_)
                rightViewport_ = nullptr;
        });
    }
    for (PictureView* view : {leftView_, rightView_}) {
        // The views have their own zoom, so they are set at once: on a screen with ratio 2, the
        // starting factor 1.0 becomes a view zoom of 0.5.
        view->setZoom(viewZoom(factor_));
        connect(view, &PictureView::pictureChanged, this, &PaneZoom::refit);
    }
}

// Does not emit modeChosen. A percentage that is not in kSteps, such as 120, only turns fit mode
// off and leaves the factor as it was.
void PaneZoom::startWithMode(int mode) {
    if (mode == 0) {
        fitting_ = true;
        refit();
        return;
    }
    const auto known = std::find(kSteps.begin(), kSteps.end(), mode);
    fitting_ = false;
    if (known != kSteps.end())
        apply(*known / 100.0, rightBox_, centre());
}

void PaneZoom::addMenuItems(ControlBuilder& controls, QMenu* menu) {
    using namespace zoom_texts;
    QAction* in = controls.item(menu, "Zoomin1", text(kMenuZoomIn),
                              standardKey(QKeySequence::ZoomIn, Qt::CTRL | Qt::Key_Plus));
    // Ctrl+= as well: on many keyboards "+" needs Shift on the same key.
    QList<QKeySequence> inKeys{in->shortcut()};
    // The key given to the item stays first in the list, because QAction treats the first one as
    // its primary shortcut; the platform's other zoom-in keys follow without duplicates.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::ZoomIn))
        if (!inKeys.contains(key))
            inKeys << key;
    if (!inKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)))
        inKeys << QKeySequence(Qt::CTRL | Qt::Key_Equal);
    in->setShortcuts(inKeys);
    connect(in, &QAction::triggered, this, &PaneZoom::zoomIn);
    connect(controls.item(menu, "Zoomout1", text(kMenuZoomOut),
                         standardKey(QKeySequence::ZoomOut, Qt::CTRL | Qt::Key_Minus)),
            &QAction::triggered, this, &PaneZoom::zoomOut);
    connect(controls.item(menu, "Actualsize1", text(kMenuActualSize), QKeySequence(Qt::CTRL | Qt::Key_0)),
            &QAction::triggered, this, &PaneZoom::actualSize);
    connect(controls.item(menu, "Zoomtofit1", text(kMenuFit), QKeySequence(Qt::CTRL | Qt::Key_9)),
            &QAction::triggered, this, &PaneZoom::fit);
}

void PaneZoom::setReadout(QLabel* label, TextEntry* fitFormat) {
    readout_ = label;
    fitFormat_ = fitFormat;
    if (fitFormat)
        connect(fitFormat, &TextEntry::changed, this, &PaneZoom::showFactor);
    showFactor();
}

// Walks kSteps from the current factor, which in fit mode may lie between two steps: from 0.4, one
// notch in gives 50% and one notch out gives 33%. The kSame margin makes 0.4999999 count as 50%,
// so the next notch in gives 67%, not a hardly visible move to 50%.
void PaneZoom::step(int notches, QScrollArea* box, QPointF anchor) {
    double factor = factor_;
    for (; notches > 0; --notches) {
        const auto next = std::find_if(kSteps.begin(), kSteps.end(),
                                       [&](int percent) { return percent / 100.0 > factor * (1 + kSame); });
        if (next == kSteps.end())
            break;
        factor = *next / 100.0;
    }
    for (; notches < 0; ++notches) {
        const auto next = std::find_if(kSteps.rbegin(), kSteps.rend(),
                                       [&](int percent) { return percent / 100.0 < factor * (1 - kSame); });
        if (next == kSteps.rend())
            break;
        factor = *next / 100.0;
    }
    // A fixed factor already at the end of the list stops here, so nothing is redrawn and no
    // signal is sent.
    if (factor == factor_ && !fitting_)
        return;
    fitting_ = false;
    apply(factor, box, anchor);
    emit modeChosen(int(std::lround(factor * 100)));
}

void PaneZoom::zoomIn() { step(1, rightBox_, centre()); }

void PaneZoom::zoomOut() { step(-1, rightBox_, centre()); }

void PaneZoom::actualSize() {
    fitting_ = false;
    apply(1.0, rightBox_, centre());
    emit modeChosen(100);
}

// The flag is set before apply, since showFactor, called at its end, picks the readout's wording
// by it.
void PaneZoom::fit() {
    fitting_ = true;
    apply(fitFactor(), rightBox_, centre());
    emit modeChosen(0);
}

// Rezooming resizes the views, which can show or hide scroll bars and so resize a viewport. The
// applying_ check keeps that Resize event from starting a second apply inside the first.
void PaneZoom::refit() {
    if (fitting_ && !applying_)
        apply(fitFactor(), rightBox_, centre());
}

void PaneZoom::apply(double factor, QScrollArea* box, QPointF anchor) {
    // The picture point under the anchor, before and after.
    const QPointF scroll(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
    // Must be worked out before factor_ changes, as it converts with the old zoom. At ratio 1,
    // scroll 300 and anchor 100 at 100% give picture point 400; at 200% the target is 400 * 2 -
    // 100 = 700.
    const QPointF point = (scroll + anchor) / viewZoom(factor_);
    factor_ = factor;
    applying_ = true;
    leftView_->setZoom(viewZoom(factor));
    rightView_->setZoom(viewZoom(factor));
    const QPointF target = point * viewZoom(factor) - anchor;
    // Scrolling follows setZoom because a scroll bar limits values to its range, which depends on
    // the view's new size. Near an edge this limit can move the anchored point.
    for (QScrollArea* each : {leftBox_, rightBox_}) {
        each->horizontalScrollBar()->setValue(int(std::lround(target.x())));
        each->verticalScrollBar()->setValue(int(std::lround(target.y())));
    }
    applying_ = false;
    showFactor();
}

double PaneZoom::fitFactor() const {
    const QSize picture = pictureSize(leftView_).expandedTo(pictureSize(rightView_));
    if (picture.isEmpty())
        return 1.0;
    // The whole picture in the smaller pane, scroll bars not counted (a fitted picture needs
    // none).
    QSize room(INT_MAX, INT_MAX);
    for (const QScrollArea* box : {leftBox_, rightBox_})
        if (box == rightBox_ || box->isVisibleTo(box->window())) // the split view hides the input pane
            room = room.boundedTo(box->maximumViewportSize());
    // A pane without any area yet would give a factor of 0, so the current one is kept.
    if (room.isEmpty())
        return factor_;
    // The tighter side decides: a 4000 x 3000 picture in a 1000 x 600 pane gives min(0.25, 0.2) =
    // 0.2. With ratio 2 the factor is 0.4, shown as 40%, and viewZoom turns it back into 0.2.
    const double fits = std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    return std::min(1.0, fits * pixelRatio());
}

// The lower bound keeps viewZoom from dividing by zero.
double PaneZoom::pixelRatio() const { return std::max(1e-3, leftView_->devicePixelRatioF()); }

double PaneZoom::viewZoom(double factor) const { return factor / pixelRatio(); }

QPointF PaneZoom::centre() const { return QRectF(rightBox_->viewport()->rect()).center(); }

void PaneZoom::showFactor() {
    if (!readout_)
        return;
    // A very small fit factor would round to 0%, so at least 1% is shown.
    const int percent = std::max(1, int(std::lround(factor_ * 100)));
    const QString fit = fitFormat_ ? fitFormat_->text() : text(zoom_texts::kReadoutFit);
    readout_->setText((fitting_ ? fit : text(zoom_texts::kReadout)).arg(percent));
}

bool PaneZoom::eventFilter(QObject* watched, QEvent* event) {
    if (!watched || (watched != leftViewport_ && watched != rightViewport_))
        return QObject::eventFilter(watched, event);
    // Both boxes take part in every zoom: once either has begun to end, nothing is done.
    if (!leftViewport_ || !rightViewport_ || event->type() == QEvent::Destroy)
        return false;
    QScrollArea* box = watched == leftViewport_ ? leftBox_ : rightBox_;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // Fine-grained wheels send fractions of a notch; they add up to whole steps.
        wheelRest_ += wheel->angleDelta().y();
        // Division cuts towards zero, so the rest keeps its sign: three events of 50 add up to
        // 150, giving one step and a rest of 30, while -150 gives -1 and -30.
        const int notches = wheelRest_ / kNotch;
        wheelRest_ -= notches * kNotch;
        if (notches != 0)
            step(notches, box, wheel->position());
        // Taken even when no whole notch is reached, otherwise the box would scroll during a slow
        // Ctrl + wheel turn.
        return true;
    }
    if (event->type() == QEvent::Resize)
        refit();
    return false;
}

} // namespace vistrel

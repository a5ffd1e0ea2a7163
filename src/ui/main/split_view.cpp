#include "ui/main/split_view.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/control_registry.h"
#include "ui/main/picture_view.h"
#include "ui/main/view_texts.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vistrel {

SplitView::SplitView(QWidget* window, SettingsStore& settings, QWidget* inputPane, QScrollArea* outputBox,
                     PictureView* input, PictureView* output, QTabWidget* outputTabs)
    : QObject(window), window_(window), settings_(settings), inputPane_(inputPane), box_(outputBox),
      input_(input), output_(output), tabs_(outputTabs) {
    divider_ = std::clamp(settings_.read(keys::splitpos), 0, kWhole);
    for (QScrollBar* bar : {box_->horizontalScrollBar(), box_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &SplitView::place);
    // The input view repaints the output's left part too.
    connect(input_, &PictureView::pictureChanged, this, [this] {
        if (split_)
            output_->update();
    });
    viewport_ = box_->viewport();
    viewport_->installEventFilter(this);
    output_->installEventFilter(this);
    output_->setMouseTracking(true);
    left_ = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Left), window_);
    right_ = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Right), window_);
    connect(left_, &QShortcut::activated, this, [this] { setDivider(divider_ - kKeyStep); });
    connect(right_, &QShortcut::activated, this, [this] { setDivider(divider_ + kKeyStep); });
    left_->setEnabled(false);
    right_->setEnabled(false);
}

QAction* SplitView::addMenuItem(ControlBuilder& controls, QMenu* menu) {
    action_ = controls.item(menu, "Splitview1", QString::fromUtf8(view_texts::kMenuSplit),
                            QKeySequence(Qt::CTRL | Qt::Key_L));
    action_->setCheckable(true);
    connect(action_, &QAction::toggled, this, &SplitView::setSplit);
    if (settings_.read(keys::splitview))
        action_->setChecked(true);
    return action_;
}

QToolButton* SplitView::makeButton(QWidget* toolbar) {
    auto* button = new QToolButton(toolbar);
    button->setObjectName(QStringLiteral("SplitButton"));
    button->setDefaultAction(action_);
    button->setAutoRaise(true);
    return button;
}

void SplitView::setSplit(bool on) {
    if (action_ && action_->isChecked() != on)
        action_->setChecked(on); // comes back here
    if (split_ == on)
        return;
    split_ = on;
    settings_.write(keys::splitview, on);
    inputPane_->setVisible(!on);
    // The output pane takes the room at once (the row would otherwise keep its old split
    // until the window's size changes).
    if (QLayout* row = inputPane_->parentWidget()->layout()) {
        row->invalidate();
        row->setGeometry(inputPane_->parentWidget()->rect());
    }
    // Back in its own pane the input picture scrolls where the output is (its box could not
    // follow the whole way while it had no room).
    if (auto* inputBox = qobject_cast<QScrollArea*>(
            input_->parentWidget() ? input_->parentWidget()->parentWidget() : nullptr);
        inputBox && !on) {
        inputBox->horizontalScrollBar()->setValue(box_->horizontalScrollBar()->value());
        inputBox->verticalScrollBar()->setValue(box_->verticalScrollBar()->value());
    }
    left_->setEnabled(on);
    right_->setEnabled(on);
    if (on)
        tabs_->setCurrentIndex(0);
    place();
}

void SplitView::setDivider(int perMille) {
    perMille = std::clamp(perMille, 0, kWhole);
    if (perMille == divider_)
        return;
    divider_ = perMille;
    settings_.write(keys::splitpos, divider_);
    place();
}

int SplitView::dividerInPane() const {
    return int(std::lround(double(viewport_->width()) * divider_ / kWhole));
}

void SplitView::place() {
    if (!split_) {
        output_->setSplit(nullptr, 0);
        return;
    }
    // The view's x of the divider's place in the pane (the view scrolls under it).
    output_->setSplit(input_, dividerInPane() - output_->x());
}

bool SplitView::eventFilter(QObject* watched, QEvent* event) {
    // The viewport kept from the start: while the window is torn down the scroll area may be
    // half destroyed when its viewport's last events arrive.
    if (watched == viewport_) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    if (watched != output_ || !split_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            std::abs(mouse->position().x() - output_->dividerX()) <= kGrab) {
            dragging_ = true;
            return true; // no panning
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_) {
            const double inPane = mouse->position().x() + output_->x();
            setDivider(int(std::lround(inPane * kWhole / std::max(1, viewport_->width()))));
            return true;
        }
        const bool near = std::abs(mouse->position().x() - output_->dividerX()) <= kGrab;
        output_->setCursor(near ? Qt::SplitHCursor : Qt::PointingHandCursor);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace vistrel

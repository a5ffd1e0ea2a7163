// The shared zoom of the two panes: its View menu items and its readout in the output pane's
// caption bar, left of the output resolution; the zoom mode kept as a setting; the split view's
// menu item and toolbar button.
#include "ui/main/main_window.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/main/split_view.h"
#include "ui/common/text_entry.h"
#include "ui/main/pane_zoom.h"
#include "ui/main/zoom_texts.h"

#include <QBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QLabel>

namespace vistrel {

void TForm1::buildZoom() {
    zoom_ = new PaneZoom(ScrollBox1, Image1, ScrollBox2, Image2, this);
    zoom_->startWithMode(settings_->read(keys::zoom));
    connect(zoom_, &PaneZoom::modeChosen, this, [this](int mode) { settings_->write(keys::zoom, mode); });
    zoom_->addMenuItems(controls_, View1);

    QWidget* bar = ResolutionPanel2->parentWidget();
    auto* label = controls_.make<QLabel>(bar, "ZoomLabel");
    controls_.make<TextEntry>(this, "ZoomHint", QString::fromUtf8(zoom_texts::kReadoutHint))->showAsToolTipOf(label);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Fit 100%")) + 12);
    if (auto* layout = qobject_cast<QBoxLayout*>(bar->layout()))
        layout->insertWidget(layout->indexOf(ResolutionPanel2), label);
    zoom_->setReadout(label, controls_.make<TextEntry>(this, "ZoomFit", QString::fromUtf8(zoom_texts::kReadoutFit)));

    split_ = new SplitView(this, *settings_, LeftIMGPanel, ScrollBox2, Image1, Image2, sPagecontrol2);
    View1->addSeparator();
    split_->addMenuItem(controls_, View1);
    // The toolbar's button sits before the download gauge.
    auto* row = static_cast<QHBoxLayout*>(sPanel6->layout());
    row->insertWidget(row->indexOf(sGauge1), split_->makeButton(sPanel6));
}

} // namespace vistrel

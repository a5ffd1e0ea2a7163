// The shared zoom of the two panes: its View menu items and its readout in the output pane's
// caption bar, left of the output resolution.
#include "ui/main/main_window.h"
#include "ui/common/text_entry.h"
#include "ui/main/pane_zoom.h"
#include "ui/main/zoom_texts.h"

#include <QBoxLayout>
#include <QLabel>

namespace vistrel {

void TForm1::buildZoom() {
    zoom_ = new PaneZoom(ScrollBox1, Image1, ScrollBox2, Image2, this);
    zoom_->addMenuItems(controls_, View1);

    QWidget* bar = ResolutionPanel2->parentWidget();
    auto* label = controls_.make<QLabel>(bar, "ZoomLabel");
    controls_.make<TextEntry>(this, "ZoomHint", QString::fromUtf8(zoom_texts::kReadoutHint))->showAsToolTipOf(label);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Fit 100%")) + 12);
    if (auto* layout = qobject_cast<QBoxLayout*>(bar->layout()))
        layout->insertWidget(layout->indexOf(ResolutionPanel2), label);
    zoom_->setReadout(label, controls_.make<TextEntry>(this, "ZoomFit", QString::fromUtf8(zoom_texts::kReadoutFit)));
}

} // namespace vistrel

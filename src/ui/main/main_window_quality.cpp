// Fit to size (the highest quality under a size), the difference map view of the output pane
// and the SSIM readout.
#include "ui/main/main_window.h"

#include "core/encoder_settings.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/prompts.h"
#include "ui/common/text_entry.h"
#include "ui/main/caption_bar.h"
#include "ui/main/difference_legend.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

namespace vistrel {

using namespace main_texts;

namespace {
// The largest size the dialog accepts: 2 GiB in KB.
constexpr int kMaxFitKb = 2 * 1024 * 1024;
} // namespace

QString TForm1::entryText(const char* name) const {
    const auto* entry = findChild<const TextEntry*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return entry ? entry->text() : QString();
}

void TForm1::buildQualityTools() {
    View1->addSeparator();
    Differencemap1 = controls_.item(View1, "Differencemap1", QString::fromUtf8(kMenuDifferenceMap),
                                    QKeySequence(Qt::CTRL | Qt::Key_D));
    Differencemap1->setCheckable(true);
    // Texts of the quality tools that belong to no control of their own.
    const auto entry = [this](const char* name, const char* text) {
        return controls_.make<TextEntry>(this, name, QString::fromUtf8(text));
    };
    entry("DifferenceMapHint", kDifferenceMapHint)->showAsToolTipOf(Differencemap1);
    entry("SsimHint", kSsimHint)->showAsToolTipOf(SsimPanel);
    entry("FitTitle", kFitTitle);
    entry("FitPrompt", kFitPrompt);
    entry("FitUnreachable", kFitUnreachable);
    connect(Differencemap1, &QAction::toggled, this, &TForm1::Differencemap1Toggled);

    // A button for the same switch in the output pane's caption bar, after the size readout
    // (the bar's middle belongs to its caption).
    auto* bar = findChild<CaptionBar*>(QStringLiteral("sPanel5"));
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("DifferenceButton"));
    button->setDefaultAction(Differencemap1);
    button->setAutoRaise(true);
    button->setFixedHeight(20);
    row->insertWidget(row->indexOf(findChild<QLabel*>(QStringLiteral("KbLabel2"))) + 1, button);
    // The legend floats over the pane's upper left corner while the map is shown; it stays
    // there when the map scrolls.
    DifferenceLegend1 = new DifferenceLegend(ScrollBox2);
    DifferenceLegend1->setObjectName(QStringLiteral("DifferenceLegend1"));
    DifferenceLegend1->hide();

    connect(&model_, &EditorModel::differenceMapChanged, this, &TForm1::showOutputPane);
}

void TForm1::showOutputPane() {
    const SharedDifferenceMap& map = model_.differenceMap();
    const bool showMap = Differencemap1->isChecked() && map;
    if (showMap) {
        // The view shares the map's pixels and keeps the whole map alive.
        Image2->setPicture(SharedPicture(map, &map->heat));
        DifferenceLegend1->setScale(map->fullScale, map->largest);
    } else if (sPagecontrol2->currentIndex() == 0) {
        Image2->setPicture(model_.output());
    }
    DifferenceLegend1->setVisible(showMap);
    if (showMap) {
        DifferenceLegend1->resize(DifferenceLegend1->sizeHint());
        DifferenceLegend1->move(ScrollBox2->viewport()->geometry().topLeft() + QPoint(6, 6));
        DifferenceLegend1->raise();
    }
}

void TForm1::Differencemap1Toggled(bool shown) {
    if (shown) {
        // The map of the output at hand; later probes bring their own while it stays chosen.
        if (model_.output())
            model_.makeDifferenceMap();
    } else {
        model_.dropDifferenceMap();
    }
    if (shown && sPagecontrol2->currentIndex() != 0)
        sPagecontrol2->setCurrentIndex(0);
    showOutputPane();
}

void TForm1::Fittosize1Click() {
    if (!model_.hasPicture() || !sPanel1->isEnabled())
        return;
    const std::optional<int> answer =
        prompts().number(this, {entryText("FitTitle"), entryText("FitPrompt"),
                                std::clamp(settings_->read(keys::fitkb), 1, kMaxFitKb), 1, kMaxFitKb});
    if (!answer)
        return;
    const int kb = *answer;
    settings_->write(keys::fitkb, kb);
    const ProbeParams params = probeParams();
    model_.fitToSize(qint64(kb) * 1024, params, [this, kb, params](const JobOutcome& outcome) {
        if (outcome.qualityChoice) {
            const QualityChoice& choice = *outcome.qualityChoice;
            QualityTrackbar->setValue(choice.quality);
            // A search over the subsamplings chose one: later probes and Save keep it.
            if (params.bestSubsampling)
                settings_->write(keys::subsampling, subsamplingSetting(choice.subsampling));
            // The graph's curve is JPEG's.
            if (outputFormat() == EncodeFormat::Jpeg)
                Graf->markFoundQuality(choice.quality, kb);
            if (!choice.reached) {
                const qint64 smallestKb = (choice.bytes + 1023) / 1024;
                prompts().information(this, entryText("FitUnreachable").arg(smallestKb).arg(kb));
            }
        }
    });
}

} // namespace vistrel

// Fit to size (the highest quality under a size), the difference map view of the output pane
// and the SSIM readout's hint.
#include "ui/main/quality_bar.h"
#include "ui/main/output_format_choice.h"

#include "core/encoder_settings.h"
#include "core/probe_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"
#include "ui/common/text_entry.h"
#include "ui/main/caption_bar.h"
#include "ui/main/difference_legend.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace vistrel {

using namespace main_texts;

namespace {
// The largest size the dialog accepts: 2 GiB in KB.
constexpr int kMaxFitKb = 2 * 1024 * 1024;
} // namespace

std::vector<std::pair<const char*, const char*>> QualityBar::readoutLabels() {
    return {{"QualityText", probe_texts::kQualityPrefix},
            {"RatioText", probe_texts::kRatioPrefix},
            {"DifferenceText", probe_texts::kDifferencePrefix},
            {"SsimText", probe_texts::kSsimPrefix}};
}

QString QualityBar::translated(const QString& readout) const {
    for (const auto& [name, label] : readoutLabels()) {
        const QString english = QString::fromUtf8(label);
        if (readout.startsWith(english)) {
            const QString own = entryText(name);
            return (own.isEmpty() ? english : own) + readout.mid(english.size());
        }
    }
    return readout;
}

void QualityBar::showTranslatedReadouts() {
    // A language load: the readouts shown again with the new labels.
    if (!model_.figures())
        return;
    const ProbeFigures& figures = *model_.figures();
    w_.quality->setText(
        translated(qualityText(w_.slider->isEnabled() ? w_.slider->value() : figures.quality)));
    if (figures.ratioText)
        w_.ratio->setText(translated(*figures.ratioText));
    w_.difference->setText(translated(figures.differenceText));
    showSsim();
}

QString QualityBar::entryText(const char* name) const {
    const auto* entry = window_->findChild<const TextEntry*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return entry ? entry->text() : QString();
}

void QualityBar::buildTools(ControlBuilder& controls, QMenu* view) {
    view->addSeparator();
    differenceMap_ = controls.item(view, "Differencemap1", QString::fromUtf8(kMenuDifferenceMap),
                                   QKeySequence(Qt::CTRL | Qt::Key_D));
    differenceMap_->setCheckable(true);
    // Texts of the quality tools that belong to no control of their own.
    const auto entry = [this, &controls](const char* name, const char* text) {
        return controls.make<TextEntry>(window_, name, QString::fromUtf8(text));
    };
    entry("DifferenceMapHint", kDifferenceMapHint)->showAsToolTipOf(differenceMap_);
    entry("SsimHint", kSsimHint)->showAsToolTipOf(w_.ssim);
    entry("FitTitle", kFitTitle);
    entry("FitPrompt", kFitPrompt);
    entry("FitUnreachable", kFitUnreachable);
    // The labels of the status bar's readouts; the values after them are the probe's.
    for (const auto& [name, label] : readoutLabels())
        connect(entry(name, label), &TextEntry::changed, this, &QualityBar::showTranslatedReadouts);
    connect(differenceMap_, &QAction::toggled, this, &QualityBar::differenceMapToggled);

    // A button for the same switch in the output pane's caption bar, after the size readout
    // (the bar's middle belongs to its caption).
    auto* bar = window_->findChild<CaptionBar*>(QStringLiteral("sPanel5"));
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("DifferenceButton"));
    button->setDefaultAction(differenceMap_);
    button->setAutoRaise(true);
    button->setFixedHeight(20);
    row->insertWidget(row->indexOf(window_->findChild<QLabel*>(QStringLiteral("KbLabel2"))) + 1, button);
    // The legend floats over the pane's upper left corner while the map is shown; it stays
    // there when the map scrolls.
    legend_ = new DifferenceLegend(w_.outputBox);
    legend_->setObjectName(QStringLiteral("DifferenceLegend1"));
    legend_->hide();
    TextEntry* legendHint = entry("LegendHint", kLegendHint);
    legend_->setHintFormat(legendHint->text());
    connect(legendHint, &TextEntry::changed, legend_,
            [this, legendHint] { legend_->setHintFormat(legendHint->text()); });

    connect(&model_, &EditorModel::differenceMapChanged, this, &QualityBar::showOutputPane);
}

void QualityBar::showOutputPane() {
    const SharedDifferenceMap& map = model_.differenceMap();
    const bool showMap = differenceMap_ && differenceMap_->isChecked() && map;
    if (showMap) {
        // The view shares the map's pixels and keeps the whole map alive.
        w_.output->setPicture(SharedPicture(map, &map->heat));
        legend_->setScale(map->fullScale, map->largest);
    } else if (w_.outputTabs->currentIndex() == 0) {
        w_.output->setPicture(model_.output());
    }
    if (!legend_)
        return;
    legend_->setVisible(showMap);
    if (showMap) {
        legend_->resize(legend_->sizeHint());
        legend_->move(w_.outputBox->viewport()->geometry().topLeft() + QPoint(6, 6));
        legend_->raise();
    }
}

void QualityBar::differenceMapToggled(bool shown) {
    if (shown) {
        // The map of the output at hand; later probes bring their own while it stays chosen.
        if (model_.output())
            model_.makeDifferenceMap();
    } else {
        model_.dropDifferenceMap();
    }
    if (shown && w_.outputTabs->currentIndex() != 0)
        w_.outputTabs->setCurrentIndex(0);
    showOutputPane();
}

void QualityBar::fitToSize() {
    if (!model_.hasPicture() || !w_.bar->isEnabled())
        return;
    const std::optional<int> answer =
        prompts().number(window_, {entryText("FitTitle"), entryText("FitPrompt"),
                                   std::clamp(settings_.read(keys::fitkb), 1, kMaxFitKb), 1, kMaxFitKb});
    if (!answer)
        return;
    const int kb = *answer;
    settings_.write(keys::fitkb, kb);
    const ProbeParams params = probeParams();
    model_.fitToSize(qint64(kb) * 1024, params, [this, kb, params](const JobOutcome& outcome) {
        if (outcome.qualityChoice) {
            const QualityChoice& choice = *outcome.qualityChoice;
            // A format chosen by the fit becomes the chooser's; the output at hand is already
            // in it, so the change probes nothing again.
            if (outcome.chosenFormat) {
                settings_.write(keys::fmt, int(*outcome.chosenFormat));
                if (auto* chooser = window_->findChild<QComboBox*>(QStringLiteral("FormatComboBox"))) {
                    const QSignalBlocker quiet(chooser);
                    chooser->setCurrentIndex(int(*outcome.chosenFormat));
                }
            }
            w_.slider->setValue(choice.quality);
            // A search over the subsamplings chose one: later probes and Save keep it.
            if (params.bestSubsampling)
                settings_.write(keys::subsampling, subsamplingSetting(choice.subsampling));
            w_.graph->markFoundQuality(choice.quality, kb);
            if (!choice.reached) {
                const qint64 smallestKb = (choice.bytes + 1023) / 1024;
                prompts().information(window_, entryText("FitUnreachable").arg(smallestKb).arg(kb));
            }
        }
    });
}

} // namespace vistrel

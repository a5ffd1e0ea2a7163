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
            {"SsimText", probe_texts::kSsimPrefix},
            {"ScoreText", probe_texts::kScorePrefix}};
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
    if (w_.slider->isEnabled() && figures.quality != w_.slider->value()) {
        showPending(w_.slider->value()); // the slider's quality has not landed yet
        return;
    }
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
    scoreMap_ = controls.item(view, "Scoremap1", QString::fromUtf8(kMenuScoreMap));
    scoreMap_->setCheckable(true);
    scoreMap_->setChecked(settings_.read(keys::scoremap));
    // Texts of the quality tools that belong to no control of their own.
    const auto entry = [this, &controls](const char* name, const char* text) {
        return controls.make<TextEntry>(window_, name, QString::fromUtf8(text));
    };
    entry("DifferenceMapHint", kDifferenceMapHint)->showAsToolTipOf(differenceMap_);
    entry("ScoreMapHint", kScoreMapHint)->showAsToolTipOf(scoreMap_);
    entry("SsimHint", kSsimHint)->showAsToolTipOf(w_.ssim);
    entry("ScoreHint", kScoreHint)->showAsToolTipOf(w_.score);
    entry("FitTitle", kFitTitle);
    entry("FitPrompt", kFitPrompt);
    entry("FitUnreachable", kFitUnreachable);
    entry("ReachTitle", kReachTitle);
    entry("ReachPrompt", kReachPrompt);
    entry("ReachUnreachable", kReachUnreachable);
    // The labels of the status bar's readouts; the values after them are the probe's.
    for (const auto& [name, label] : readoutLabels())
        connect(entry(name, label), &TextEntry::changed, this, &QualityBar::showTranslatedReadouts);
    connect(differenceMap_, &QAction::toggled, this, &QualityBar::differenceMapToggled);
    connect(scoreMap_, &QAction::toggled, this, [this](bool score) {
        settings_.write(keys::scoremap, score);
        // The map shown is made again in the kind chosen.
        if (differenceMap_->isChecked() && model_.output())
            model_.makeDifferenceMap(score);
    });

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
    // The choice of what the map shows opens from the button's arrow.
    auto* kinds = new QMenu(button);
    kinds->addAction(scoreMap_);
    button->setMenu(kinds);
    button->setPopupMode(QToolButton::MenuButtonPopup);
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
            model_.makeDifferenceMap(scoreMap_->isChecked());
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
            takeGoalChoice(outcome, params);
            w_.graph->markFoundQuality(choice.quality, kb);
            if (!choice.reached) {
                const qint64 smallestKb = (choice.bytes + 1023) / 1024;
                prompts().information(window_, entryText("FitUnreachable").arg(smallestKb).arg(kb));
            }
        }
    });
}

void QualityBar::takeGoalChoice(const JobOutcome& outcome, const ProbeParams& params) {
    const QualityChoice& choice = *outcome.qualityChoice;
    // A format chosen by the goal becomes the chooser's; the output at hand is already in it, so
    // the change probes nothing again.
    if (outcome.chosenFormat) {
        settings_.write(keys::fmt, int(*outcome.chosenFormat));
        if (auto* chooser = window_->findChild<QComboBox*>(QStringLiteral("FormatComboBox"))) {
            const QSignalBlocker quiet(chooser);
            chooser->setCurrentIndex(int(*outcome.chosenFormat));
        }
    }
    // The goal has probed at its quality already.
    setQuietly(choice.quality);
    // A search over the subsamplings chose one: later probes and Save keep it.
    if (params.bestSubsampling)
        settings_.write(keys::subsampling, subsamplingSetting(choice.subsampling));
    asked_ = probeParams();
}

void QualityBar::reachScore() {
    if (!model_.hasPicture() || !w_.bar->isEnabled())
        return;
    const std::optional<int> answer = prompts().number(
        window_, {entryText("ReachTitle"), entryText("ReachPrompt"), std::clamp(settings_.read(keys::fitscore), 1, 100),
                  1, 100});
    if (!answer)
        return;
    const int score = *answer;
    settings_.write(keys::fitscore, score);
    const ProbeParams params = probeParams();
    model_.reachGoal(EncodeGoal::smallestReachingScore(score), params, [this, score, params](const JobOutcome& outcome) {
        if (!outcome.qualityChoice)
            return;
        takeGoalChoice(outcome, params);
        const QualityChoice& choice = *outcome.qualityChoice;
        w_.graph->markFoundQuality(choice.quality, 0);
        if (!choice.reached)
            prompts().information(window_, entryText("ReachUnreachable")
                                               .arg(QLocale().toString(choice.score, 'f', 2))
                                               .arg(score));
    });
}

} // namespace vistrel

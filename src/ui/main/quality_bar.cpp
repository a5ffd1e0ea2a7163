// The compression probe as the editor shows it, the quality slider and the output view switch.
#include "ui/main/quality_bar.h"
#include "ui/main/output_format_choice.h"

#include "core/encoder_settings.h"
#include "core/readout_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "ui/main/digit_display.h"
#include "ui/main/graph_panel.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

namespace vistrel {

namespace {
// The return after the switch catches a value outside the three named ones and shows it as lime.
QColor displayColour(SizeColour colour) {
    switch (colour) {
    case SizeColour::Lime:
        return QColor(0, 255, 0);
    case SizeColour::Red:
        return QColor(255, 0, 0);
    case SizeColour::Yellow:
        return QColor(255, 255, 0);
    }
    return QColor(0, 255, 0);
}

// The size display's colour while its figure is not the slider's quality's yet.
const QColor kPendingColour(150, 150, 150);

// Whether two probes give the same output file.
bool sameOutput(const ProbeParams& a, const ProbeParams& b) {
    // Just these four fields count. A difference in another one, such as the resampling or a map
    // switch, does not make sliderReleased probe again.
    return a.quality == b.quality && a.format == b.format && a.encoding == b.encoding && a.keep == b.keep;
}
} // namespace

QualityBar::QualityBar(QWidget* window, EditorModel& model, SettingsStore& settings, const Widgets& widgets)
    : QObject(window), window_(window), model_(model), settings_(settings), w_(widgets) {
    connect(w_.slider, &QSlider::valueChanged, this, &QualityBar::sliderMoved);
    connect(w_.outputTabs, &QTabWidget::currentChanged, this, &QualityBar::outputTabChanged);
    connect(&model_, &EditorModel::probed, this, &QualityBar::showFigures);
    connect(&model_, &EditorModel::ssimMeasured, this, &QualityBar::showSsim);
    connect(&model_, &EditorModel::scoreMeasured, this, &QualityBar::showSsim);
    for (QObject* watched : {static_cast<QObject*>(w_.slider), static_cast<QObject*>(w_.output),
                             static_cast<QObject*>(w_.preview)})
        watched->installEventFilter(this);

    // A click on the graph picks its format, which becomes the chooser's, and its quality as a
    // release of the slider there would.
    connect(w_.graph, &GraphPanel::qualityChosen, this, [this](int quality, EncodeFormat format) {
        // The slider is enabled in startAt, so a click on the graph before that has no effect if
        // the slider began disabled.
        if (!w_.slider->isEnabled())
            return;
        // The format has to be stored before the slider moves, because probeParams reads it from
        // the settings and setValue may probe at once. If the quality stays the same, setValue
        // emits nothing, and sliderReleased then finds that the format differs from the one in
        // asked_.
        if (format != storedOutputFormat(settings_)) {
            settings_.write(keys::fmt, int(format));
            if (auto* chooser = window_->findChild<QComboBox*>(QStringLiteral("FormatComboBox"))) {
                const QSignalBlocker quiet(chooser); // one probe, below
                chooser->setCurrentIndex(int(format));
            }
        }
        w_.slider->setValue(quality); // probes when the quality changed
        sliderReleased();             // probes when only the format changed
    });
    connect(w_.slider, &QSlider::valueChanged, w_.graph, &GraphPanel::markQuality);
    w_.graph->markQuality(w_.slider->value());
}

bool QualityBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The filter sees the release before the slider does. The zero timer delays the call until
        // the slider has handled the event, so its value is final when it is read.
        if (watched == w_.slider)
            QTimer::singleShot(0, this, &QualityBar::sliderReleased);
        else if ((watched == w_.output || watched == w_.preview) && mouse->button() == Qt::RightButton)
            toggleOutputTab();
    }
    return QObject::eventFilter(watched, event);
}

// Gathers a request from the slider, the settings and the two map actions; a missing action counts
// as off. The values are matched to the fields of ProbeParams by position, so their order must
// follow its declaration, and two swapped switches would still compile.
ProbeParams QualityBar::probeParams() const {
    return {w_.slider->value(), editorEncoding(settings_), differenceMap_ && differenceMap_->isChecked(),
            metaKeepFromSetting(settings_.read(keys::meta)), settings_.read(keys::srgb),
            settings_.read(keys::bestsubsampling),
            settings_.read(keys::sharp) ? Resample::Sharp : Resample::Bilinear, storedOutputFormat(settings_),
            settings_.read(keys::fitbest), scoreMap_ && scoreMap_->isChecked(), editorEffort(settings_)};
}

// Runs when the model reports a finished probe and needs its figures to exist. The result goes to
// the visible tab, index 0 being the output pane, and the stored quality is the one probed, even
// if the slider has moved on.
void QualityBar::showFigures() {
    if (w_.outputTabs->currentIndex() == 0)
        showOutputPane();
    else
        w_.preview->setPicture(model_.output());
    settings_.write(keys::q, model_.figures()->quality);
    showReadouts();
}

void QualityBar::showReadouts() {
    const ProbeFigures& figures = *model_.figures();
    // While dragging from 80 to 60, the result for 80 can arrive when the slider is already at 60.
    // Showing it would put the size for 80 beside the label for 60.
    if (figures.quality != w_.slider->value()) {
        // A probe of a quality the slider has left: its readouts are not the label's.
        showPending(w_.slider->value());
        return;
    }
    w_.quality->setText(translated(qualityText(figures.quality)));
    w_.outputKb->setValue(figures.outputKb);
    w_.outputKb->setLitColour(displayColour(figures.colour));
    // Without a ratio text the label keeps what it showed before.
    if (figures.ratioText)
        w_.ratio->setText(translated(*figures.ratioText));
    w_.difference->setText(translated(figures.differenceText));
    showSsim();
}

// Serves both measurement signals, so each arrival rewrites both labels, and the one still being
// measured keeps its measuring text. Figures for a quality the slider has left are ignored.
void QualityBar::showSsim() {
    const ProbeFigures& figures = *model_.figures();
    if (figures.quality != w_.slider->value())
        return;
    w_.ssim->setText(
        translated(figures.ssimPending ? ssimMeasuringText() : ssimText(figures.ssim, QLocale())));
    w_.score->setText(
        translated(figures.scorePending ? scoreMeasuringText() : scoreText(figures.score, QLocale())));
}

// Fills the readouts for a quality whose probe is not back yet, from an earlier probe with the
// same cache key if there is one. Each readout falls back separately, so a cached entry may supply
// the size while its score still shows as being measured.
void QualityBar::showPending(int quality) {
    ProbeParams params = probeParams();
    params.quality = quality;
    const CachedProbe* found = model_.probeCache().find(model_.cacheKey(params), quality);
    if (found && found->bytes > 0) {
        const int inputKb = model_.inputKb();
        // Whole kilobytes, cut and not rounded: 2047 bytes count as 1.
        const int outputKb = int(found->bytes / 1024);
        w_.outputKb->setValue(outputKb);
        w_.outputKb->setLitColour(displayColour(sizeColour(inputKb, outputKb)));
        if (const std::optional<QString> ratio = ratioText(inputKb, outputKb, QLocale()))
            w_.ratio->setText(translated(*ratio));
        else
            w_.ratio->setText(translated(ratioPendingText()));
    } else {
        // The old number stays on the display, and the grey marks it as out of date.
        w_.outputKb->setLitColour(kPendingColour);
        w_.ratio->setText(translated(ratioPendingText()));
    }
    w_.difference->setText(
        translated(found && found->differenceText ? *found->differenceText : differencePendingText()));
    w_.ssim->setText(translated(found && found->ssim ? ssimText(found->ssim, QLocale()) : ssimMeasuringText()));
    w_.score->setText(translated(found && found->score ? scoreText(found->score, QLocale()) : scoreMeasuringText()));
}

// Blocking the slider's signals stops sliderMoved, and with it a probe, but also the graph's
// marker. The label and the marker are therefore updated by hand, from the value read back, since
// the slider limits it to its range.
void QualityBar::setQuietly(int quality) {
    const QSignalBlocker quiet(w_.slider);
    w_.slider->setValue(quality);
    w_.quality->setText(translated(qualityText(w_.slider->value())));
    w_.graph->markQuality(w_.slider->value());
    if (model_.figures())
        showReadouts();
}

void QualityBar::startAt(int quality) {
    w_.slider->setEnabled(true);
    // The load has probed at this quality already.
    setQuietly(quality);
    // Recorded after the slider is set, as probeParams reads its value. A release without any
    // change then matches and does not probe again.
    asked_ = probeParams();
}

// The label follows the slider even without a picture or with the bar disabled; only the probe and
// the pending readouts need both.
void QualityBar::sliderMoved(int position) {
    w_.quality->setText(translated(qualityText(position)));
    if (!model_.hasPicture() || !w_.bar->isEnabled())
        return;
    probe();
    showPending(position);
}

void QualityBar::sliderReleased() {
    if (!model_.hasPicture() || !w_.bar->isEnabled())
        return;
    // A drag from 80 to 75 has asked for 75 during the move, so its release stops here. A release
    // is still needed for changes that did not move the slider, such as a new format.
    if (asked_ && sameOutput(*asked_, probeParams()))
        return; // the moves asked for this probe already
    probe();
}

// All requests from this class pass through here, which keeps asked_ equal to the latest one.
// Without a region source the model gets no region.
void QualityBar::probe() {
    const ProbeParams params = probeParams();
    asked_ = params;
    model_.probe(params, {}, regionSource_ ? regionSource_(params) : std::nullopt);
}

// Unlike sliderReleased, this asks even if the parameters equal the last request.
void QualityBar::probeAgain() {
    if (model_.hasPicture() && w_.bar->isEnabled())
        probe();
}

void QualityBar::outputTabChanged(int) {
    // The "Output picture" tab gets the latest result back from "Preview".
    if (w_.preview->picture())
        w_.output->setPicture(w_.preview->picture());
    if (differenceMap_ && differenceMap_->isChecked())
        showOutputPane();
    // The finished probe reaches showFigures, which fills whichever tab is current by then.
    if (model_.hasPicture())
        probe();
}

void QualityBar::toggleOutputTab() { w_.outputTabs->setCurrentIndex(w_.outputTabs->currentIndex() == 0 ? 1 : 0); }

} // namespace vistrel

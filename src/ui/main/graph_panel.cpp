/*
 * Runs a size calculation over the editor's working picture and draws the result as one curve per
 * output format. Calc hands the picture, encoder settings and kept metadata to calculation_; its
 * finished signal fills the editor's probe cache and passes the result lines to plot, which stores
 * them in points_. showView rebuilds the curves from points_ and calculation_ for the chosen view,
 * so switching views needs no new encodes. It fills plottedQualities_ in step with the curves, and
 * the marks, tips and clicks use the same index in both to get from a drawn point to its quality.
 */
#include "ui/main/graph_panel.h"
#include "editor/editor_model.h"

#include "core/format_registry.h"

#include "core/photo_metadata.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"
#include "ui/common/text_entry.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vistrel {

using namespace main_texts;

namespace {

// Makes an axis without grid lines and adds it to the chart, which owns it from then on. A series
// follows the axis only after attachAxis, so an axis left unattached is just a printed scale.
QValueAxis* makeAxis(QChart* chart, Qt::Alignment side, const QString& title) {
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(title);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axis, side);
    return axis;
}

} // namespace

GraphPanel::GraphPanel(QWidget* parent, QWidget* window, ControlBuilder& controls, EditorHost& host)
    : FloatingPanel(parent, "Graf", QSize(409, 326), QPoint(0, 0), "sPanel35", QString::fromUtf8(kGraph), 3),
      window_(window), host_(host) {
    controls.record(this);
    controls.record(titleStrip());
    QFont bold = titleStrip()->font();
    bold.setBold(true);
    titleStrip()->setFont(bold);
    QGridLayout* layout = grid();

    sButton5 = controls.make<QToolButton>(this, "sButton5");
    sButton5->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    sButton5->setAutoRaise(true);
    sButton5->setFixedSize(18, 18);
    layout->addWidget(sButton5, 0, 2, Qt::AlignRight);
    SsimViewButton = controls.make<QPushButton>(this, "SsimViewButton", QString::fromUtf8(kSsimView),
                                                QString::fromUtf8(kSsimViewHint));
    SsimViewButton->setCheckable(true);
    ScoreViewButton = controls.make<QPushButton>(this, "ScoreViewButton", QString::fromUtf8(kScoreView),
                                                 QString::fromUtf8(kScoreViewHint));
    ScoreViewButton->setCheckable(true);
    auto* views = new QHBoxLayout;
    views->setContentsMargins(0, 0, 0, 0);
    views->addWidget(SsimViewButton);
    views->addWidget(ScoreViewButton);
    views->addStretch(1);
    layout->addLayout(views, 0, 0, Qt::AlignLeft);

    // The panel's texts that belong to no control of their own.
    for (const auto& [name, text] :
         {std::pair{"ChartTitle", kChartTitle}, std::pair{"QualityAxis", kQualityAxis},
          std::pair{"SizeAxis", kSizeAxis}, std::pair{"SsimAxis", kSsimAxis},
          std::pair{"ScoreAxis", kScoreAxis}, std::pair{"PointTip", kPointTip},
          std::pair{"FormatPointTip", kFormatPointTip}, std::pair{"FormatPointScoreTip", kFormatPointScoreTip},
          std::pair{"AbortedByUser", kAbortedByUser}})
        connect(controls.make<TextEntry>(this, name, QString::fromUtf8(text)), &TextEntry::changed, this,
                &GraphPanel::showTexts);

    // The chart's titles are looked up by name among the text entries, so those entries have to
    // exist before this point; a missing one gives an empty title.
    chart_ = new QChart();
    chart_->setTitle(graphText("ChartTitle"));
    // The legend lies in the plot's top left corner, which the rising curves leave empty: below
    // the chart it would take the height the axes' texts need (they would show as "...").
    QLegend* legend = chart_->legend();
    // A detached legend is no longer placed by the chart's layout. It takes no room from the plot,
    // but its geometry has to be set by hand each time the plot area changes.
    legend->detachFromChart();
    legend->setAlignment(Qt::AlignTop);
    legend->setBackgroundVisible(true);
    legend->setBrush(QColor(255, 255, 255, 220));
    legend->setPen(QPen(QColor(200, 200, 200)));
    connect(chart_, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        QLegend* shown = chart_->legend();
        // One line: for each format its marker, a gap, its name and the space before the next.
        const QFontMetrics metrics(shown->font());
        // With a font height of 16 and three names 40 wide each, the width is 10 + 3 * (40 + 32) =
        // 226 and the height 16 + 14 = 30.
        int width = 10;
        for (const OutputFormatInfo& format : outputFormats())
            width += metrics.horizontalAdvance(QString::fromUtf8(format.label)) + 2 * metrics.height();
        const QSizeF size(width, metrics.height() + 14);
        shown->setGeometry(QRectF(plot.topLeft() + QPointF(4, 4), size));
        shown->update();
    });
    chart_->setMargins(QMargins(2, 2, 2, 2));
    // No frame of space around the chart's own margins: the panel's height is needed for the
    // title and both quality axes.
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);
    // One curve per output format, each in a colour of its own, named Series1, Series2 ... in
    // the format table's order.
    const QColor colours[] = {QColor(0, 160, 0), QColor(150, 60, 200), QColor(230, 120, 0), QColor(0, 150, 170),
                              QColor(120, 120, 120)};
    for (const OutputFormatInfo& format : outputFormats()) {
        // The size before the push is the format's index in the table. curveOf relies on curves_
        // keeping that order.
        const std::size_t i = curves_.size();
        // Formats beyond the fifth share the last colour: index 5 gives min(5, 4) = 4.
        const QColor colour = colours[std::min(i, std::size(colours) - 1)];
        auto* series = new QLineSeries(chart_);
        series->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        series->setName(QString::fromUtf8(format.label));
        series->setColor(colour);
        QPen pen = series->pen();
        pen.setColor(colour);
        pen.setWidth(2);
        series->setPen(pen);
        series->setPointLabelsVisible(false);
        chart_->addSeries(series);
        curves_.push_back(series);
    }
    // front() needs at least one entry in the format table. Series1 also serves as the test for
    // whether anything is plotted, and as the reference series for converting values to chart
    // positions.
    Series1 = curves_.front();
    // One list of qualities per curve, at the same index as the curve.
    plottedQualities_.resize(curves_.size());
    mark_ = new QScatterSeries(chart_);
    mark_->setObjectName(QStringLiteral("QualityMark"));
    mark_->setMarkerSize(9);
    mark_->setColor(QColor(220, 40, 40));
    mark_->setBorderColor(QColor(220, 40, 40));
    chart_->addSeries(mark_);
    foundMark_ = new QScatterSeries(chart_);
    foundMark_->setObjectName(QStringLiteral("FoundMark"));
    foundMark_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    foundMark_->setMarkerSize(11);
    foundMark_->setColor(QColor(30, 90, 220));
    foundMark_->setBorderColor(QColor(30, 90, 220));
    chart_->addSeries(foundMark_);
    targetLine_ = new QLineSeries(chart_);
    targetLine_->setObjectName(QStringLiteral("TargetLine"));
    QPen dashed(QColor(30, 90, 220));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(1);
    targetLine_->setPen(dashed);
    chart_->addSeries(targetLine_);
    // The legend names the formats' curves only.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(mark_), static_cast<QAbstractSeries*>(foundMark_),
                                    static_cast<QAbstractSeries*>(targetLine_)})
        for (QLegendMarker* marker : chart_->legend()->markers(series))
            marker->setVisible(false);
    const QString qualityTitle = graphText("QualityAxis");
    const QString sizeTitle = graphText("SizeAxis");
    bottomAxis_ = makeAxis(chart_, Qt::AlignBottom, qualityTitle);
    topAxis_ = makeAxis(chart_, Qt::AlignTop, qualityTitle);
    // The panel is small: the top axis repeats the bottom one's labels and leaves its title to
    // it, so the height left for the axes' texts holds them whole instead of "...".
    topAxis_->setTitleVisible(false);
    leftAxis_ = makeAxis(chart_, Qt::AlignLeft, sizeTitle);
    rightAxis_ = makeAxis(chart_, Qt::AlignRight, sizeTitle);
    // attachAxis works only for a series and an axis already added to the same chart, so this
    // comes after all the addSeries and addAxis calls. All series share the bottom and left axes;
    // the top and right ones carry no series and only mirror their scales.
    std::vector<QAbstractSeries*> attached(curves_.begin(), curves_.end());
    attached.insert(attached.end(), {mark_, foundMark_, targetLine_});
    for (QAbstractSeries* series : attached) {
        series->attachAxis(bottomAxis_);
        series->attachAxis(leftAxis_);
    }
    for (QValueAxis* axis : {bottomAxis_, topAxis_}) {
        axis->setRange(graph::kFirstQuality, graph::kLastQuality);
        axis->setTickCount(11);
    }
    // The right axis repeats the left one.
    connect(leftAxis_, &QValueAxis::rangeChanged, rightAxis_, [this](qreal min, qreal max) {
        rightAxis_->setRange(min, max);
        rightAxis_->setTickCount(leftAxis_->tickCount());
    });
    // Set after the connection above, so the right axis receives this range too.
    leftAxis_->setRange(0, 1);
    leftAxis_->setTickCount(2);

    // The chart was made without a parent; the view takes ownership of it here.
    Chart1 = new QChartView(chart_, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setRubberBand(QChartView::NoRubberBand);
    Chart1->setMouseTracking(true);
    // Mouse events of a graphics view arrive at its viewport, so the filter has to sit there and
    // not on Chart1 itself.
    Chart1->viewport()->installEventFilter(this);
    controls.record(Chart1);
    layout->addWidget(Chart1, 1, 0, 1, 3);
    layout->setRowStretch(1, 1);

    // This cover is a child of the chart view but in no layout of it, so placeBusyPanel has to
    // size it.
    panel_processing = new QWidget(Chart1);
    panel_processing->setObjectName(QStringLiteral("panel_processing"));
    panel_processing->setAutoFillBackground(true);
    auto* busyLayout = new QVBoxLayout(panel_processing);
    auto* JvGIFAnimator1 = new QProgressBar(panel_processing);
    JvGIFAnimator1->setObjectName(QStringLiteral("JvGIFAnimator1"));
    JvGIFAnimator1->setRange(0, 0); // a moving bar while the encodes run
    JvGIFAnimator1->setTextVisible(false);
    JvGIFAnimator1->setFixedWidth(160);
    busyLayout->addStretch(1);
    busyLayout->addWidget(JvGIFAnimator1, 0, Qt::AlignCenter);
    busyLayout->addStretch(1);
    panel_processing->hide();

    sGauge3 = new QProgressBar(this);
    sGauge3->setObjectName(QStringLiteral("sGauge3"));
    sGauge3->setRange(0, 100);
    sGauge3->setValue(0);
    sBitBtn15 = controls.make<QPushButton>(this, "sBitBtn15", QString::fromUtf8(kCalc));
    sBitBtn16 = controls.make<QPushButton>(this, "sBitBtn16", QString::fromUtf8(kAbort));
    sBitBtn16->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    layout->addWidget(sGauge3, 2, 0);
    layout->addWidget(sBitBtn15, 2, 1);
    layout->addWidget(sBitBtn16, 2, 2);
    layout->setColumnStretch(0, 1);

    connect(sButton5, &QToolButton::clicked, this, &GraphPanel::sButton5Click);
    connect(sBitBtn15, &QPushButton::clicked, this, &GraphPanel::sBitBtn15Click);
    connect(sBitBtn16, &QPushButton::clicked, this, &GraphPanel::sBitBtn16Click);
    // The two views over the look exclude each other; neither is the view over the quality.
    connect(SsimViewButton, &QPushButton::toggled, this, [this](bool on) {
        // Only switching on touches the other button, so the two handlers cannot call each other
        // endlessly. Changing from SSIM to score first unchecks the SSIM button, whose own handler
        // redraws, and then this redraw follows with the same state.
        if (on)
            ScoreViewButton->setChecked(false);
        showView();
    });
    connect(ScoreViewButton, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            SsimViewButton->setChecked(false);
        showView();
    });
    for (QLineSeries* series : curves_)
        connect(series, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
            if (state)
                showNearest(point);
            else
                QToolTip::hideText();
        });
    connect(&calculation_, &graph::Calculation::workerStarted, sGauge3, &QProgressBar::setValue);
    connect(&calculation_, &graph::Calculation::aborted, this,
            [this] { prompts().warning(window_, graphText("AbortedByUser")); });
    connect(&calculation_, &graph::Calculation::encodeFailed, this,
            [this](int, const QString& message) { host_.showError(message); });
    // cacheFor_ still describes the run that has just ended; the next Calc click replaces it. Calc
    // is enabled again last, once the curves are drawn.
    connect(&calculation_, &graph::Calculation::finished, this, [this](const QStringList& lines) {
        fillProbeCache();
        sGauge3->setValue(0);
        plot(lines);
        panel_processing->hide();
        sBitBtn15->setEnabled(true);
    });
}

void GraphPanel::toggle() {
    if (batchRunning_) {
        QApplication::beep();
        return;
    }
    // The chart is cleared whether the panel is about to open or to close.
    clearChart();
    sGauge3->setValue(0);
    setVisible(isHidden());
    // Centred in the window and then raised by 65 pixels. A 409 x 326 panel in a 1000 x 700 window
    // goes to x = 500 - 204 = 296 and y = 350 - 163 - 65 = 122.
    move(window_->width() / 2 - width() / 2, window_->height() / 2 - height() / 2 - 65);
    if (isVisible())
        raise();
}

void GraphPanel::enableCalc() { sBitBtn15->setEnabled(true); }

void GraphPanel::sBitBtn15Click() {
    // Abort enables the Calc button without checking that the run has ended, so this test is what
    // keeps a second run from starting on top of the first.
    if (calculation_.running())
        return;
    SharedPicture copy = host_.model().working();
    // Without a picture nothing has been touched yet, so the chart and the buttons stay as they
    // were.
    if (!copy)
        return;
    sBitBtn15->setEnabled(false);
    clearChart();
    placeBusyPanel();
    panel_processing->show();
    panel_processing->raise();
    sGauge3->setMaximum(100);
    // The working picture is immutable once shared: holding it is the copy, and every edit
    // made meanwhile makes a new picture that this calculation never sees.
    // The sizes are those of the files Save writes: the editor's encoder of the moment, and the
    // metadata the output keeps.
    const ProbeParams params = host_.probeParams();
    std::int64_t extra = 0;
    std::shared_ptr<const PhotoMetadata> written;
    // Without metadata, written stays null and extra stays 0. Otherwise the metadata is reduced to
    // what the settings keep, for this picture's dimensions, and extra is the number of bytes that
    // takes in a JPEG.
    if (const SharedMetadata& metadata = host_.model().metadata()) {
        written = std::make_shared<const PhotoMetadata>(
            metadataForOutput(*metadata, params.keep, copy->width(), copy->height()));
        extra = jpegMetadataBytes(*written);
    }
    // Dropped first, so that a run on another picture cannot file its results under the previous
    // run's key. The version and settings are recorded now and not at the end, because the model
    // may have moved on by then. The comparison has to precede the start call, which moves copy
    // away.
    cacheFor_.reset();
    if (copy == host_.model().inputView())
        cacheFor_.emplace(host_.model().pictureVersion(), params);
    calculation_.start(std::move(copy), graph::processorCount(), params.encoding, extra, true, std::move(written));
}

void GraphPanel::fillProbeCache() {
    if (!cacheFor_)
        return;
    // Each format's sizes and SSIMs, as the probe at that quality would find them.
    auto [version, params] = *cacheFor_;
    // Cleared once taken, so one run fills the cache at most once.
    cacheFor_.reset();
    for (const EncodeFormat format : {EncodeFormat::Jpeg, EncodeFormat::Webp, EncodeFormat::Avif}) {
        // Only the format changes from one round to the next, so the three keys share the picture
        // version and the remaining settings.
        params.format = format;
        const ProbeCacheKey key = cacheKeyOf(version, params);
        // Only the byte size and the SSIM are handed over; the two optional fields stay empty.
        for (const graph::FormatPoint& point : calculation_.formatPoints(format))
            host_.model().probeCache().store(key, point.quality,
                                             CachedProbe{point.bytes, std::nullopt, point.ssim, std::nullopt, {}});
    }
}

// Calc becomes available at once, while the busy cover stays until the finished handler hides it.
void GraphPanel::sBitBtn16Click() {
    sBitBtn15->setEnabled(true);
    calculation_.requestAbort();
}

void GraphPanel::sButton5Click() {
    // Closing goes through Abort, so a calculation is asked to stop when its panel goes away. The
    // request is made even if none is running.
    sBitBtn16Click();
    hide();
}

void GraphPanel::clearChart() {
    for (QLineSeries* series : curves_)
        series->clear();
    // The qualities go together with the curves' points; leaving them would break the pairing by
    // index.
    for (std::vector<int>& qualities : plottedQualities_)
        qualities.clear();
    mark_->clear();
    points_.clear();
    // An empty chart gets a plain 0 to 1 size scale with a tick at each end.
    leftAxis_->setRange(0, 1);
    leftAxis_->setTickCount(2);
    // A changed tick count alone does not emit rangeChanged, so the right axis is told directly.
    rightAxis_->setTickCount(2);
}

void GraphPanel::plot(const QStringList& sortedLines) {
    // Kept as a member so that returning to the quality view can draw JPEG's curve again.
    points_ = graph::pointsOf(sortedLines);
    showView();
}

bool GraphPanel::ssimView() const { return SsimViewButton->isChecked(); }

bool GraphPanel::scoreView() const { return ScoreViewButton->isChecked(); }

// Linear search in the format table. A format that is not listed yields 0, the first curve, so the
// result is a valid index as long as the table is not empty.
std::size_t GraphPanel::curveOf(EncodeFormat format) {
    const std::span<const OutputFormatInfo> formats = outputFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i].format == format)
            return i;
    return 0;
}

QLineSeries* GraphPanel::seriesOf(EncodeFormat format) const { return curves_[curveOf(format)]; }

// Rebuilds curves, scales and marks from the stored results, in that order, because the scales
// depend on the collected values and the marks on the scales.
void GraphPanel::showView() {
    // At most one of the two is true here, since each button's handler unchecks the other before
    // it redraws. With both off the plot is over the quality.
    const bool ssim = ssimView();
    const bool score = scoreView();
    double low = 0, high = 0, lowSsim = 1;
    bool any = false;
    // Adds a point and widens the size range that all curves share. The first value sets both
    // ends, so sizes of 40, 25 and 90 leave low at 25 and high at 90.
    const auto take = [&](QList<QPointF>& values, double x, double kb) {
        values << QPointF(x, kb);
        low = any ? std::min(low, kb) : kb;
        high = any ? std::max(high, kb) : kb;
        any = true;
    };
    for (const OutputFormatInfo& info : outputFormats()) {
        const EncodeFormat format = info.format;
        QList<QPointF> values;
        std::vector<int>& qualities = plottedQualities_[curveOf(format)];
        qualities.clear();
        if (format == EncodeFormat::Jpeg && !ssim && !score) {
            // JPEG's curve over the quality is the calculation's lines, as they always were.
            for (const graph::Point& point : points_) {
                take(values, point.quality, point.kb);
                qualities.push_back(point.quality);
            }
        } else {
            for (const graph::FormatPoint& point : calculation_.formatPoints(format)) {
                // The size is cut to whole kilobytes before the conversion: 150000 bytes plot as
                // 146.
                take(values, ssim ? point.ssim : score ? point.score : point.quality, double(point.bytes / 1024));
                // Pushed once for each value taken, which keeps the list as long as the curve.
                qualities.push_back(point.quality);
                lowSsim = std::min(lowSsim, point.ssim);
            }
        }
        // A format without results gets an empty list, which also removes its old curve.
        seriesOf(format)->replace(values);
    }
    for (QValueAxis* axis : {bottomAxis_, topAxis_}) {
        if (score) {
            // The score's scale from low quality (30) to identical (100).
            axis->setTitleText(graphText("ScoreAxis"));
            axis->setLabelFormat(QStringLiteral("%d"));
            // Eight ticks make seven steps, (100 - 30) / 7 = 10 points each.
            axis->setRange(30, 100);
            axis->setTickCount(8);
        } else if (ssim) {
            axis->setTitleText(graphText("SsimAxis"));
            axis->setLabelFormat(QStringLiteral("%.2f"));
            // The lower end is the smallest SSIM rounded down to a hundredth: 0.9437 gives
            // floor(94.37) / 100 = 0.94. The outer max keeps a negative SSIM from pulling the
            // scale below 0.
            axis->setRange(std::max(0.0, std::floor(lowSsim * 100) / 100), 1.0);
            axis->setTickCount(6);
        } else {
            axis->setTitleText(graphText("QualityAxis"));
            axis->setLabelFormat(QStringLiteral("%d"));
            axis->setRange(graph::kFirstQuality, graph::kLastQuality);
            axis->setTickCount(11);
        }
    }
    // With no points the size scale is left alone, but updateMark still runs to remove old marks.
    if (!any) {
        updateMark();
        return;
    }
    // A single point, or sizes that are all equal, would give a range without height; 120 KB
    // becomes 120 to 121.
    if (high <= low)
        high = low + 1;
    leftAxis_->setTickCount(5);
    leftAxis_->setRange(low, high);
    // This may widen the range and choose another tick count, which is why the right axis's count
    // is copied afterwards and not before.
    leftAxis_->applyNiceNumbers();
    rightAxis_->setTickCount(leftAxis_->tickCount());
    updateMark();
}

void GraphPanel::markQuality(int quality) {
    // The number is remembered even if nothing is plotted yet, so the mark appears with the next
    // plot.
    markedQuality_ = quality;
    updateMark();
}

void GraphPanel::markFoundQuality(int quality, double targetKb) {
    // Both values are kept for later redraws. A target of 0 or less draws no limit line.
    foundQuality_ = quality;
    targetKb_ = targetKb;
    updateMark();
}

void GraphPanel::updateMark() {
    // Cleared before the early return below, so no mark outlives the curve it sat on.
    mark_->clear();
    foundMark_->clear();
    targetLine_->clear();
    if (Series1->count() == 0)
        return; // nothing plotted (the editor's quality bar may not be built yet)
    // The marks sit on the curve of the editor's format, wherever the view puts its points.
    const EncodeFormat format = host_.probeParams().format;
    const QList<QPointF> curve = seriesOf(format)->points();
    const std::vector<int>& qualities = plottedQualities_[curveOf(format)];
    // Finds the mark's place by index: with plotted qualities 10, 20, 30 and a marked 20, the mark
    // goes on curve[1]. A quality that was not plotted gets no mark.
    for (std::size_t i = 0; i < qualities.size() && i < std::size_t(curve.size()); ++i) {
        if (qualities[i] == markedQuality_)
            mark_->append(curve[qsizetype(i)]);
        if (qualities[i] == foundQuality_)
            foundMark_->append(curve[qsizetype(i)]);
    }
    // The limit is drawn only where it falls inside the plotted sizes' range.
    if (!curve.isEmpty() && targetKb_ > 0 && targetKb_ <= leftAxis_->max()) {
        // Two points make the line, running across the bottom axis's present range. A change of
        // view changes that range, so showView calls updateMark after setting the axes.
        targetLine_->append(bottomAxis_->min(), targetKb_);
        targetLine_->append(bottomAxis_->max(), targetKb_);
    }
}

GraphPanel::Nearest GraphPanel::nearestPoint(const QPointF& inChart) const {
    Nearest nearest;
    double best = 0;
    for (const OutputFormatInfo& info : outputFormats()) {
        const EncodeFormat format = info.format;
        const QList<QPointF> points = seriesOf(format)->points();
        for (qsizetype i = 0; i < points.size(); ++i) {
            // Distances are measured in chart positions, as the axes' units cannot be compared
            // with each other. Series1 serves for every curve because they share the same axes.
            const QPointF d = chart_->mapToPosition(points[i], Series1) - inChart;
            const double distance = QPointF::dotProduct(d, d);
            // Squared distances order the points the same way without a root: an offset of (3, 4)
            // counts as 25. On a tie the earlier format in the table wins.
            if (nearest.index < 0 || distance < best) {
                nearest = {format, i};
                best = distance;
            }
        }
    }
    return nearest;
}

void GraphPanel::showNearest(const QPointF& value) {
    // The hover signal gives axis values, so they are turned back into a chart position first.
    const Nearest nearest = nearestPoint(chart_->mapToPosition(value, Series1));
    if (nearest.index < 0)
        return;
    const int quality = plottedQualities_[curveOf(nearest.format)][std::size_t(nearest.index)];
    const double kb = seriesOf(nearest.format)->at(nearest.index).y();
    QString tip;
    // The same condition as in showView: here JPEG's curve comes from points_, so its tip is built
    // without the calculation's format points.
    if (nearest.format == EncodeFormat::Jpeg && !ssimView() && !scoreView()) {
        tip = graphText("PointTip").arg(quality).arg(kb);
    } else if (scoreView()) {
        const std::vector<graph::FormatPoint>& points = calculation_.formatPoints(nearest.format);
        // The curve was filled earlier while the format points are read now, so the index is
        // checked and a missing point shows 0.
        const double figure = std::size_t(nearest.index) < points.size() ? points[std::size_t(nearest.index)].score : 0;
        tip = graphText("FormatPointScoreTip")
                  .arg(QString::fromUtf8(outputFormatInfo(nearest.format).label))
                  .arg(quality)
                  .arg(kb)
                  .arg(figure, 0, 'f', 2);
    } else {
        const std::vector<graph::FormatPoint>& points = calculation_.formatPoints(nearest.format);
        const double ssim = std::size_t(nearest.index) < points.size() ? points[std::size_t(nearest.index)].ssim : 0;
        tip = graphText("FormatPointTip")
                  .arg(QString::fromUtf8(outputFormatInfo(nearest.format).label))
                  .arg(quality)
                  .arg(kb)
                  .arg(ssim, 0, 'f', 4);
    }
    QToolTip::showText(QCursor::pos(), tip, Chart1);
}

// Searches the panel's direct children only, so an object of the same name deeper in the chart is
// not picked up. A name without an entry gives an empty string.
QString GraphPanel::graphText(const char* name) const {
    const auto* entry = findChild<const TextEntry*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return entry ? entry->text() : QString();
}

void GraphPanel::showTexts() {
    // The entries are connected before the chart and axes are made, so a change arriving in
    // between finds null pointers here. Tips and the abort message need no refresh, as they are
    // read when shown.
    if (!chart_)
        return;
    chart_->setTitle(graphText("ChartTitle"));
    for (QValueAxis* axis : {bottomAxis_, topAxis_})
        if (axis)
            axis->setTitleText(graphText(scoreView() ? "ScoreAxis" : ssimView() ? "SsimAxis" : "QualityAxis"));
    for (QValueAxis* axis : {leftAxis_, rightAxis_})
        if (axis)
            axis->setTitleText(graphText("SizeAxis"));
}

bool GraphPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Chart1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // From viewport to scene to chart coordinates, the ones that plotArea and nearestPoint
        // use.
        const QPointF scene = Chart1->mapToScene(mouse->position().toPoint());
        const QPointF inChart = chart_->mapFromScene(scene);
        // Series1 having points guarantees that nearestPoint finds one, so its index can be used
        // below without a check for -1.
        if (mouse->button() == Qt::LeftButton && Series1->count() > 0 && chart_->plotArea().contains(inChart)) {
            // The nearest point of any curve, on the screen, gives the format and the quality.
            const Nearest nearest = nearestPoint(inChart);
            // The panel does not move its own mark here; that happens when markQuality is called.
            emit qualityChosen(plottedQualities_[curveOf(nearest.format)][std::size_t(nearest.index)], nearest.format);
            return true;
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

void GraphPanel::resizeEvent(QResizeEvent* event) {
    FloatingPanel::resizeEvent(event);
    placeBusyPanel();
}

void GraphPanel::placeBusyPanel() {
    // A resize can arrive before the constructor has made both widgets, hence the test. The
    // rectangle is in Chart1's own coordinates, which suit its child.
    if (panel_processing && Chart1)
        panel_processing->setGeometry(Chart1->rect());
}

} // namespace vistrel

#pragma once
// The floating "Compression graph" panel: the size of the working picture's JPEG, WebP and AVIF
// files over the quality (one curve each, with a legend), calculated by the graph engine while
// the window stays usable; a second view plots the sizes against SSIM. Hovering a curve shows
// the nearest point; a click in the plot picks the format and quality of the nearest point for
// the editor; the editor's current quality is marked on the JPEG curve.
#include "editor/editor_types.h"
#include "graph/graph_engine.h"
#include "ui/main/floating_panel.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vistrel {

class ControlBuilder;
class EditorHost;

class GraphPanel : public FloatingPanel {
    Q_OBJECT
public:
    // A hidden panel named "Graf" over parent; `window` is the editor window it centres on.
    GraphPanel(QWidget* parent, QWidget* window, ControlBuilder& controls, EditorHost& host);

    // The toolbar button's action: refuses with a beep while a batch run is in progress;
    // otherwise clears the chart and the gauge, shows or hides the panel and centres it.
    void toggle();
    void enableCalc();
    // Told by the batch window's run when a batch starts and ends.
    void setBatchRunning(bool running) { batchRunning_ = running; }
    // The editor's quality of the moment, marked on the curve of the editor's format (marked
    // again there when the format changes).
    void markQuality(int quality);
    // The quality "Fit to size" found for a size of targetKb: its point is marked with a
    // square and the size limit drawn as a dashed line.
    void markFoundQuality(int quality, double targetKb);
    int foundQuality() const { return foundQuality_; }

    const graph::Calculation& calculation() const { return calculation_; }
    // The plotted points, in plotting order.
    const std::vector<graph::Point>& points() const { return points_; }
    // Whether the plot shows sizes against SSIM instead of quality.
    bool ssimView() const;
    // The "Size / Score" view: sizes plotted against the perceptual score.
    bool scoreView() const;

signals:
    // A click in the plot chose this format and quality.
    void qualityChosen(int quality, EncodeFormat format);

public slots:
    void sBitBtn15Click(); // Calc
    void sBitBtn16Click(); // Abort
    void sButton5Click();  // close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool batchRunning_ = false;
    // The text entry of that name (a title, an axis title, a tip's format).
    QString graphText(const char* name) const;
    // The chart's titles again, in the language just loaded.
    void showTexts();
    void clearChart();
    void plot(const QStringList& sortedLines);
    void updateMark();
    void showNearest(const QPointF& value);
    void showView();
    // The plotted point nearest to a place in the chart, by the distance on the screen; index -1
    // when nothing is plotted.
    struct Nearest {
        EncodeFormat format = EncodeFormat::Jpeg;
        qsizetype index = -1;
    };
    Nearest nearestPoint(const QPointF& inChart) const;
    QLineSeries* seriesOf(EncodeFormat format) const;
    // The place of a format's curve: its place in the format table.
    static std::size_t curveOf(EncodeFormat format);
    void placeBusyPanel();

    QWidget* window_;
    EditorHost& host_;
    // What the running calculation encodes: the picture version and encoder settings its
    // results belong to, for the editor's probe cache; nothing when the picture is not the
    // input view (its SSIMs would not be the probe's).
    std::optional<std::pair<std::uint64_t, ProbeParams>> cacheFor_;
    void fillProbeCache();
    graph::Calculation calculation_;
    std::vector<graph::Point> points_;
    // The quality of each plotted point of each format's curve, in their order.
    std::vector<std::vector<int>> plottedQualities_;
    int markedQuality_ = -1;
    int foundQuality_ = -1;
    double targetKb_ = 0;

    QChartView* Chart1 = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* Series1 = nullptr;    // JPEG's curve, the first of curves_
    std::vector<QLineSeries*> curves_; // one per output format, in the format table's order
    QScatterSeries* mark_ = nullptr;
    QScatterSeries* foundMark_ = nullptr;
    QLineSeries* targetLine_ = nullptr;
    QValueAxis* bottomAxis_ = nullptr;
    QValueAxis* topAxis_ = nullptr;
    QValueAxis* leftAxis_ = nullptr;
    QValueAxis* rightAxis_ = nullptr;
    QWidget* panel_processing = nullptr;
    QProgressBar* sGauge3 = nullptr;
    QPushButton* SsimViewButton = nullptr;
    QPushButton* ScoreViewButton = nullptr;
    QPushButton* sBitBtn15 = nullptr;
    QPushButton* sBitBtn16 = nullptr;
    QToolButton* sButton5 = nullptr;
};

} // namespace vistrel

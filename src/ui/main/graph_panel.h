#pragma once
// The floating "Compression graph" panel: the size of the working picture's JPEG over the
// quality, calculated by the graph engine while the window stays usable. Hovering the line
// shows the nearest point; a click in the plot picks that quality for the editor; the editor's
// current quality is marked on the line.
#include "graph/graph_engine.h"
#include "ui/main/floating_panel.h"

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
    // The editor's quality of the moment, marked on the line.
    void markQuality(int quality);
    // The quality "Fit to size" found for a size of targetKb: its point is marked with a
    // square and the size limit drawn as a dashed line.
    void markFoundQuality(int quality, double targetKb);
    int foundQuality() const { return foundQuality_; }

    const graph::Calculation& calculation() const { return calculation_; }
    // The plotted points, in plotting order.
    const std::vector<graph::Point>& points() const { return points_; }

signals:
    // A click in the plot chose this quality.
    void qualityChosen(int quality);

public slots:
    void sBitBtn15Click(); // Calc
    void sBitBtn16Click(); // Abort
    void sButton5Click();  // close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearChart();
    void plot(const QStringList& sortedLines);
    void updateMark();
    void showNearest(const QPointF& value);
    void placeBusyPanel();

    QWidget* window_;
    EditorHost& host_;
    graph::Calculation calculation_;
    std::vector<graph::Point> points_;
    int markedQuality_ = -1;
    int foundQuality_ = -1;
    double targetKb_ = 0;

    QChartView* Chart1 = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* Series1 = nullptr;
    QScatterSeries* mark_ = nullptr;
    QScatterSeries* foundMark_ = nullptr;
    QLineSeries* targetLine_ = nullptr;
    QValueAxis* bottomAxis_ = nullptr;
    QValueAxis* topAxis_ = nullptr;
    QValueAxis* leftAxis_ = nullptr;
    QValueAxis* rightAxis_ = nullptr;
    QWidget* panel_processing = nullptr;
    QProgressBar* sGauge3 = nullptr;
    QPushButton* sBitBtn15 = nullptr;
    QPushButton* sBitBtn16 = nullptr;
    QToolButton* sButton5 = nullptr;
};

} // namespace vistrel

#pragma once
// The legend of the difference map: the heat ramp from 0 (black) to the map's full scale
// (white), with both ends written beside it.
#include <QWidget>

namespace vistrel {

class DifferenceLegend : public QWidget {
    Q_OBJECT
public:
    explicit DifferenceLegend(QWidget* parent = nullptr);

    // The difference drawn white, and the largest difference anywhere in the map.
    void setScale(int fullScale, int largest);
    // The hint's text with %1 for the full scale and %2 for the largest difference.
    void setHintFormat(const QString& format);
    int fullScale() const { return fullScale_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int fullScale_ = 1;
    int largest_ = 0;
    QString hintFormat_;
};

} // namespace vistrel

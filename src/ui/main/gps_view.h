#pragma once
// The "GPS Location" view over the editor's picture panes: an address box with its go button,
// a gauge fed by the page's loading progress, a close button, and the embedded web view that
// shows the picture's position on a web map. The web view is made on the first navigation, so
// the editor starts without the browser engine.
#include <QGroupBox>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QWebEngineView;

namespace vistrel {

class ControlBuilder;

class GpsView : public QGroupBox {
    Q_OBJECT
public:
    // A hidden view named "sGroupBox1" over parent (the editor's picture panes), following its
    // size.
    GpsView(QWidget* parent, ControlBuilder& controls);

    // The GPS toggle: fill the parent, navigate to the address, put it into the address box,
    // then show the view when hidden and hide it when shown.
    void toggle(const QString& address);
    void navigate(const QString& address);
    // The position as text, shown in place of the map when the map page cannot be loaded.
    void setPosition(const QString& position) { position_ = position; }
    // The toggle without the map: the view shows the position as text and why there is no map.
    void toggleWithoutMap(const QString& reason);
    // The text shown in place of the map; hidden while the map shows.
    QLabel* fallback() const { return MapFallback; }

    QWebEngineView* browser() const { return WebBrowser1; }

public slots:
    void sSpeedButtonF6Click(); // go to the address box's text
    void closebuttonClick();
    // The page's loading progress: the gauge takes the maximum and the position.
    void WebBrowser1ProgressChange(int progress, int maximum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* sPanel10 = nullptr;
    QLineEdit* sEdit1 = nullptr;
    QToolButton* sSpeedButtonF6 = nullptr;
    QProgressBar* sGauge2 = nullptr;
    QToolButton* closebutton = nullptr;
    void showFallback(const QString& reason);
    void showMap();

    QVBoxLayout* column_ = nullptr;
    QLabel* MapFallback = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    QString position_;
};

} // namespace vistrel

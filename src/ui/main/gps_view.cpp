/*
 * Lays a web map over the parent widget, with a text label standing in when there is no map. Both
 * ways of opening it switch the visibility; toggle also loads the address through navigate, which
 * makes the web view on its first call and reuses it afterwards. The load's result then chooses
 * between web view and label through showMap and showFallback. WebBrowser1 stays null until that
 * first navigation, so both of them check for it.
 */
#include "ui/main/gps_view.h"

#include "ui/common/control_registry.h"
#include "ui/main/main_window_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace vistrel {

using namespace main_texts;

GpsView::GpsView(QWidget* parent, ControlBuilder& controls) : QGroupBox(parent) {
    setObjectName(QStringLiteral("sGroupBox1"));
    setTitle(QString::fromUtf8(kGpsLocation));
    setAutoFillBackground(true);
    controls.record(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(4, 4, 4, 4);
    column_->setSpacing(2);

    sPanel10 = controls.make<QWidget>(this, "sPanel10");
    auto* bar = new QHBoxLayout(sPanel10);
    bar->setContentsMargins(0, 0, 0, 0);
    sEdit1 = controls.make<QLineEdit>(sPanel10, "sEdit1");
    sEdit1->setMinimumWidth(360);
    sSpeedButtonF6 = controls.make<QToolButton>(sPanel10, "sSpeedButtonF6");
    sSpeedButtonF6->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    sGauge2 = new QProgressBar(sPanel10);
    sGauge2->setObjectName(QStringLiteral("sGauge2"));
    sGauge2->setRange(0, 100);
    sGauge2->setValue(0);
    sGauge2->setFormat(QStringLiteral("%p%"));
    closebutton = controls.make<QToolButton>(sPanel10, "closebutton", QString::fromUtf8(kCloseX));
    QFont bold = closebutton->font();
    bold.setBold(true);
    closebutton->setFont(bold);
    bar->addWidget(sEdit1);
    bar->addWidget(sSpeedButtonF6);
    bar->addWidget(sGauge2, 1);
    bar->addWidget(closebutton);
    column_->addWidget(sPanel10);
    MapFallback = new QLabel(this);
    MapFallback->setObjectName(QStringLiteral("MapFallback"));
    MapFallback->setAlignment(Qt::AlignCenter);
    MapFallback->setWordWrap(true);
    MapFallback->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MapFallback->hide();
    column_->addWidget(MapFallback, 1);
    column_->addStretch(1);
    // Hidden explicitly, so isHidden() is true and the first toggle shows the view; showing the
    // parent does not reveal it.
    hide();
    // The view covers its parent, also after the parent changes size.
    if (parent)
        parent->installEventFilter(this);

    connect(sSpeedButtonF6, &QToolButton::clicked, this, &GpsView::sSpeedButtonF6Click);
    // Enter goes through the button's click, so it takes the same path as the button and does
    // nothing while the button is disabled.
    connect(sEdit1, &QLineEdit::returnPressed, sSpeedButtonF6, &QToolButton::click);
    connect(closebutton, &QToolButton::clicked, this, &GpsView::closebuttonClick);
}

void GpsView::toggle(const QString& address) {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    showMap();
    navigate(address);
    sEdit1->setText(address);
    // isHidden() reports only an explicit hide, whereas isVisible() is also false while a parent
    // is not shown.
    setVisible(isHidden());
    if (isVisible())
        raise();
}

void GpsView::navigate(const QString& address) {
    if (!WebBrowser1) {
        // The browser engine refuses to start as root with its sandbox on (it aborts the
        // process); a root session gets the view without it rather than losing the program.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        WebBrowser1 = new QWebEngineView(this);
        WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
        // takeAt gives up ownership of the item, hence the delete. With the bar, the label and the
        // stretch in the column, count() is 3 and item 2 goes; the web view then takes the spare
        // height.
        delete column_->takeAt(column_->count() - 1); // the stretch before it
        column_->addWidget(WebBrowser1, 1);
        connect(WebBrowser1, &QWebEngineView::loadProgress, this,
                [this](int percent) { WebBrowser1ProgressChange(percent, 100); });
        // A page that cannot be loaded (no network, no such host) gives the position as text
        // and the reason instead of the engine's own error page.
        connect(WebBrowser1->page(), &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo& info) {
                    // A load that has merely started or was stopped matches neither branch and
                    // leaves the display as it is.
                    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                        showFallback(info.errorString().isEmpty() ? QString::fromUtf8(kMapNotLoaded)
                                                                  : info.errorString());
                    else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                        showMap();
                });
    }
    WebBrowser1->load(QUrl::fromUserInput(address));
}

bool GpsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QGroupBox::eventFilter(watched, event);
}

void GpsView::toggleWithoutMap(const QString& reason) {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    showFallback(reason);
    setVisible(isHidden());
    if (isVisible())
        raise();
}

void GpsView::showFallback(const QString& reason) {
    // Both values go in with one arg call, so a reason that itself contains something like %2 is
    // not filled with the position. The text is fixed here; a later setPosition shows only at the
    // next fallback.
    MapFallback->setText(QString::fromUtf8(kMapFallback).arg(reason, position_));
    MapFallback->show();
    if (WebBrowser1)
        WebBrowser1->hide();
}

void GpsView::showMap() {
    MapFallback->hide();
    if (WebBrowser1)
        WebBrowser1->show();
}

void GpsView::sSpeedButtonF6Click() {
    showMap();
    navigate(sEdit1->text());
}

void GpsView::closebuttonClick() { hide(); }

void GpsView::WebBrowser1ProgressChange(int progress, int maximum) {
    // The maximum is set first because QProgressBar ignores a value outside its range. Keeping it
    // at 1 or more avoids the 0 to 0 range, which means a busy bar. A progress of 130 out of 100
    // becomes 100, and -1 becomes 0.
    sGauge2->setMaximum(std::max(1, maximum));
    sGauge2->setValue(std::clamp(progress, 0, std::max(1, maximum)));
}

} // namespace vistrel

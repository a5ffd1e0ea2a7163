// The GPS view's web view against a page served on the loopback interface by the test itself:
// the toggle's navigation, Enter in the address box, the progress gauge and the close button.
#include "ui/common/control_registry.h"
#include "ui/main/gps_view.h"
#include "ui/main/main_window_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using namespace vistrel;

namespace {

// Answers every GET with a small page and records the requested paths (the browser's own
// favicon requests left out).
class PageServer : public QTcpServer {
public:
    QStringList paths;

    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
                    const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
                    if (!path.startsWith(QLatin1String("/favicon")))
                        paths << path;
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                  "<html><body><p>map page</p></body></html>");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

} // namespace

class GpsViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"); }
    void navigatesToServedPageWithProgress();
    void aMapThatCannotLoadShowsThePositionAndTheReason();
};

void GpsViewTest::navigatesToServedPageWithProgress() {
    PageServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    QWidget host;
    host.resize(800, 600);
    ControlBuilder controls(&host, QStringLiteral("[GpsTest]"));
    GpsView view(&host, controls);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* gauge = view.findChild<QProgressBar*>(QStringLiteral("sGauge2"));
    auto* edit = view.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
    QVERIFY(gauge && edit);

    const QString address = base + QStringLiteral("/maps?q=-33+51+54+-151+12+30");
    view.toggle(address);
    QVERIFY(view.isVisible());
    QCOMPARE(view.geometry(), host.rect());
    QCOMPARE(edit->text(), address);
    QTRY_COMPARE_WITH_TIMEOUT(server.paths, QStringList{QStringLiteral("/maps?q=-33+51+54+-151+12+30")}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(gauge->value(), 100, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(view.browser()->title().contains(QLatin1String("127.0.0.1")) ||
                                 view.browser()->url() == QUrl(address),
                             30000);

    // Enter in the address box loads what was typed there.
    edit->setText(base + QStringLiteral("/typed"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(server.paths.size(), 2, 30000);
    QCOMPARE(server.paths.last(), QStringLiteral("/typed"));

    // The next toggle navigates again, puts the address back and hides the view.
    view.toggle(address);
    QVERIFY(view.isHidden());
    QCOMPARE(edit->text(), address);
    QTRY_COMPARE_WITH_TIMEOUT(server.paths.size(), 3, 30000);

    // The gauge follows the reported pair; the close button hides the view.
    view.WebBrowser1ProgressChange(30, 60);
    QCOMPARE(gauge->maximum(), 60);
    QCOMPARE(gauge->value(), 30);
    view.toggle(address);
    QVERIFY(view.isVisible());
    view.findChild<QToolButton*>(QStringLiteral("closebutton"))->click();
    QVERIFY(view.isHidden());
}

void GpsViewTest::aMapThatCannotLoadShowsThePositionAndTheReason() {
    // A port that was free a moment ago: the connection is refused, as without a network.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    QWidget host;
    host.resize(800, 600);
    ControlBuilder controls(&host, QStringLiteral("[GpsTest]"));
    GpsView view(&host, controls);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QLabel* fallback = view.fallback();
    QVERIFY(fallback && fallback->isHidden());

    view.setPosition(QStringLiteral("49.208600, 16.588900"));
    view.toggle(QStringLiteral("http://127.0.0.1:%1/maps?q=49+12+31+16+35+20").arg(closedPort));
    QTRY_VERIFY_WITH_TIMEOUT(fallback->isVisible(), 30000);
    QVERIFY(view.browser()->isHidden()); // not the engine's own error page
    QVERIFY(fallback->text().contains(QStringLiteral("49.208600, 16.588900")));
    // The reason is the engine's, after the fixed start.
    const QString start = QString::fromUtf8(main_texts::kMapFallback).section(QLatin1Char('%'), 0, 0);
    QVERIFY(fallback->text().startsWith(start));
    QVERIFY(fallback->text().size() > start.size() + 20);

    // A page that loads gives the map back.
    PageServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    view.toggle(QStringLiteral("x")); // hides
    view.toggle(QStringLiteral("http://127.0.0.1:%1/maps?q=1").arg(server.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(fallback->isHidden() && view.browser()->isVisible(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(server.paths.contains(QStringLiteral("/maps?q=1")), true, 30000);

    // Without the user's consent the view shows the position and says it was not sent.
    view.toggle(QStringLiteral("x"));
    view.toggleWithoutMap(QString::fromUtf8(main_texts::kMapNotSent));
    QVERIFY(view.isVisible() && fallback->isVisible() && view.browser()->isHidden());
    QVERIFY(fallback->text().contains(QString::fromUtf8(main_texts::kMapNotSent)));
}

QTEST_MAIN(GpsViewTest)
#include "gps_view_test.moc"

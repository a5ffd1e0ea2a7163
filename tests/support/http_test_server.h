#pragma once
// A small HTTP server on the loopback interface for tests: it answers each path from a table,
// records every request it received, and can leave out the Content-Length header or cut the
// connection in the middle of the body. One request per connection, as HTTP/1.0 does.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace vistrel::test {

struct HttpTestResponse {
    int status = 200;
    QByteArray body;
    bool withLength = true;
    int cutAfter = -1; // send only this many bytes of the body, then close
};

struct HttpTestRequest {
    QByteArray requestLine;
    QList<QByteArray> headers;
    bool hasHeader(const QByteArray& line) const {
        for (const QByteArray& header : headers)
            if (header.compare(line, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

class HttpTestServer : public QObject {
public:
    HttpTestServer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void route(const QByteArray& path, HttpTestResponse response) { routes_[path] = std::move(response); }
    const QList<HttpTestRequest>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QList<QByteArray> lines = buffer->left(end).split('\n');
            HttpTestRequest request;
            for (QByteArray& line : lines)
                line = line.trimmed();
            request.requestLine = lines.takeFirst();
            request.headers = lines;
            requests_.append(request);
            const QByteArray path = request.requestLine.split(' ').value(1);
            const HttpTestResponse response = routes_.value(path, HttpTestResponse{404, "Not found"});
            QByteArray answer = "HTTP/1.0 " + QByteArray::number(response.status) + " X\r\n";
            if (response.withLength)
                answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            answer += "\r\n";
            answer += response.cutAfter < 0 ? response.body : response.body.left(response.cutAfter);
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QByteArray, HttpTestResponse> routes_;
    QList<HttpTestRequest> requests_;
};

} // namespace vistrel::test

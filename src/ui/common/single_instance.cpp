#include "single_instance.h"

#include "core/program_texts.h"
#include "ui/common/private_folder.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace vistrel {

namespace {

// The whole protocol: a later copy sends kRequest, the first copy answers kAnswer and closes.
constexpr char kRequest[] = "VSTL6 raise\n";
constexpr qsizetype kRequestSize = sizeof(kRequest) - 1;
constexpr char kAnswer[] = "ok\n";
// No wait on either side lasts longer than this; a client that has not sent the request by
// then is dropped.
constexpr int kTimeoutMs = 1000;

QString userId() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return user;
#endif
}

// Only a socket in a private folder of ours is trusted: nobody else can have made it, listen
// on it or replace it. A plain name would land in the shared temp folder.
bool trustedName(const QString& name) {
    if (name.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const QFileInfo socket(name);
    return socket.isAbsolute() && isPrivateFolder(socket.absolutePath());
#else
    return true;
#endif
}

// The copy at the other end runs as this user (checked where the system tells).
bool peerIsThisUser(const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(defaultServerName(), parent) {}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), name_(serverName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QString name = QLatin1String(texts::kApplicationTitle) + u'-' + userId();
#ifdef Q_OS_UNIX
    const QString folder = userRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
#else
    return name;
#endif
}

bool SingleInstance::isEnabled() const {
    return trustedName(name_);
}

bool SingleInstance::isSecondCopy() {
    if (!isEnabled())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    socket.write(kRequest, kRequestSize);
    socket.waitForBytesWritten(kTimeoutMs);
    // The answer only tells that the request arrived before this copy goes away; a running
    // copy that is too busy to answer in time is still a running copy.
    socket.waitForReadyRead(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::someoneListens() const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    const bool connected = socket.waitForConnected(kTimeoutMs);
    socket.abort();
    return connected;
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    if (!isEnabled())
        return false;
    if (!server_) {
        // No socket options: with them Qt binds in a scratch folder and renames the socket
        // over the name, silently taking it from a copy that is running. The private folder
        // the socket lives in keeps other users out.
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (server_->listen(name_))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // A socket file is in the way. A copy that is alive accepts a connection; when none does,
    // the file was left behind by a copy that crashed and can go.
    if (someoneListens())
        return false;
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection())
        serve(socket);
}

void SingleInstance::serve(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto received = std::make_shared<QByteArray>();
    auto readRequest = [this, socket, received] {
        if (received->size() == kRequestSize) {
            socket->readAll(); // one request per connection; the rest is ignored
            return;
        }
        received->append(socket->read(kRequestSize - received->size()));
        // Anything that is not the start of the request ends the conversation at once.
        if (!QByteArrayView(kRequest, kRequestSize).startsWith(*received)) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        if (received->size() < kRequestSize)
            return;
        socket->write(kAnswer);
        socket->flush();
        socket->disconnectFromServer();
        emit raiseRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequest);
    // A copy that wrote its request and closed before the connection was taken may already
    // have data waiting.
    if (socket->bytesAvailable() > 0)
        readRequest();
}

void raiseWindow(QWidget* window) {
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vistrel

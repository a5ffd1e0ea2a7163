#pragma once
// One copy of the program per user. The first copy listens on a per-user local socket; a later
// copy connects, sends a fixed "raise" request (never its command line) and ends, and the first
// copy brings its main window to the front. Every wait is bounded (about a second).
//
// On Unix the socket only ever lives in a private folder of this user (see private_folder.h).
// Without one there is no hand-off at all: every copy runs on its own rather than trust a name
// another user could listen on.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace vistrel {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Uses defaultServerName().
    explicit SingleInstance(QObject* parent = nullptr);
    // Uses the given name: on Unix the full path of the socket file, in a private folder.
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "VSTL6-<uid>" in the user's private run-time folder (userRuntimeFolder()), so no other
    // user can answer for, or block, this user's copy; empty when there is no such folder.
    static QString defaultServerName();
    const QString& serverName() const { return name_; }
    // False when the name is empty or (on Unix) its folder is not private: then isSecondCopy()
    // and listen() both answer false and the program runs without the hand-off.
    bool isEnabled() const;

    // True when a running copy of this user accepted a connection (on Linux the peer's user is
    // checked); it has then been asked to raise its
    // window, and the caller should end with exit code 0 before it builds any window or
    // touches settings or files. False when nobody listens (including a socket file left
    // behind by a crashed copy). Needs a QCoreApplication; does not need its event loop.
    bool isSecondCopy();

    // Becomes the first copy: listens for later copies and emits raiseRequested for each valid
    // request (the event loop must run). A socket file in the way is removed only when a
    // connection to it fails, i.e. when the copy that made it is gone. False when listening is
    // impossible or when another copy started listening in the meantime (call isSecondCopy()
    // again to tell).
    bool listen();
    bool isListening() const;

signals:
    void raiseRequested();

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);
    bool someoneListens() const;

    QString name_;
    QLocalServer* server_ = nullptr;
};

// Brings a window to the front: restores it when minimized (keeping it maximized or full
// screen when it was), shows it, raises it and gives it the focus.
void raiseWindow(QWidget* window);

} // namespace vistrel

#pragma once
// An HTTP GET in the background: one download at a time, done on a thread of its own with
// libcurl, its events delivered on the thread that owns the object through queued calls.
// Requests are plain GETs over HTTP/1.0 with the user agent "VSTL6", accepting "*/*", asking
// every cache on the way to pass the request on, with the system's proxy variables honoured
// and no credentials. Only http and https addresses are fetched.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace vistrel::update {

class HttpGet : public QObject {
    Q_OBJECT
public:
    explicit HttpGet(QObject* parent = nullptr);
    // Stops a running download and waits for its thread; no event follows.
    ~HttpGet() override;

    bool busy() const { return busy_; }

    // Fetches the address into memory: doneText with the body when the server answered with a
    // 2xx status and at least one byte; error otherwise. Bodies beyond maxTextBytes fail.
    // Does nothing while a download runs.
    void getText(const QString& url, qint64 maxTextBytes = 1 << 20);
    // Fetches the address into the file at path: the bytes go to a new private file beside it
    // (exclusive create, mode 0600), which replaces path only when the status is 2xx and the
    // bytes received equal the announced Content-Length; then doneFile. Anything else
    // (no Content-Length, a cut connection, an error status, path not a regular file) is an
    // error, and path keeps what it held. A file larger than maxFileBytes (announced or
    // received) fails as soon as that is known. progress follows every block received. Does
    // nothing while a download runs.
    void getFile(const QString& url, const QString& path, qint64 maxFileBytes);

signals:
    void doneText(const QByteArray& body);
    void progress(qint64 total, qint64 received);
    void doneFile(const QString& path, qint64 size);
    void error(const QString& reason);

public:
    // One download's state, shared with its thread (defined in the source file).
    struct Transfer;

private:
    void start(std::shared_ptr<Transfer> transfer);
    void finish();

    bool busy_ = false;
    std::shared_ptr<std::atomic<bool>> abort_;
    std::thread thread_;
};

} // namespace vistrel::update

/*
 * Runs one download at a time on its own thread with libcurl and reports the outcome through
 * queued calls. getText and getFile fill a Transfer and pass it to start, whose thread runs
 * download and then, for a file, replaceTarget. Along that path an empty failure string means
 * success. busy_ is set in start and cleared in finish, both on the owner's side, while the shared
 * abort flag is how the destructor reaches a running transfer.
 */
#include "update/http_get.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace vistrel::update {

// The thread's lambda holds a shared_ptr to this, so it outlives the plain pointers given to
// libcurl's callbacks. In receive and download, a set file selects the file rules and a null one
// the memory rules.
struct HttpGet::Transfer {
    QString url;
    QString path;             // empty: into memory
    qint64 maxTextBytes = 0;
    qint64 maxFileBytes = 0;
    QPointer<HttpGet> owner;  // events go here (queued)
    std::shared_ptr<std::atomic<bool>> abort;

    // Filled on the download thread.
    QByteArray body;
    std::unique_ptr<QTemporaryFile> file;
    qint64 received = 0;
    // Stays -1 while the length is unknown, the value libcurl itself reports without a
    // Content-Length.
    qint64 announced = -1;
    // libcurl reports a refused block only as a general write error, so this flag and the next
    // keep the real cause for download's error text.
    bool tooLarge = false;
    bool writeFailed = false;
    CURL* curl = nullptr;
};

namespace {

// curl_global_init is meant to run once per process, before other libcurl calls; call_once also
// makes a second constructor wait until the first has finished it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Delivers an event on the owner's thread, unless the owner is gone or the download aborted.
template <typename F> void post(HttpGet::Transfer& t, F event) {
    if (t.abort->load() || !t.owner)
        return;
    QMetaObject::invokeMethod(t.owner.data(), std::move(event), Qt::QueuedConnection);
}

// Returning less than the block's size makes libcurl end the transfer; abort, the size limits and
// a failed write all stop it this way.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<HttpGet::Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t.abort->load())
        return 0;
    if (t.file) {
        // Tested before writing, so the file never grows past the limit. With a limit of 1000 and
        // 900 received, a block of 200 is refused whole, while one of 100 still fits.
        if (t.received + qint64(bytes) > t.maxFileBytes) {
            t.tooLarge = true;
            return 0;
        }
        if (t.file->write(data, qint64(bytes)) != qint64(bytes)) {
            t.writeFailed = true;
            return 0;
        }
        t.received += qint64(bytes);
        curl_off_t length = -1;
        curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t.announced = qint64(length);
        // An unknown length reaches the progress signal as a total of 0, not -1.
        const qint64 total = t.announced < 0 ? 0 : t.announced;
        const qint64 received = t.received;
        QPointer<HttpGet> owner = t.owner;
        post(t, [owner, total, received] {
            if (owner)
                emit owner->progress(total, received);
        });
        return bytes;
    }
    if (t.body.size() + qint64(bytes) > t.maxTextBytes) {
        t.tooLarge = true;
        return 0;
    }
    t.body.append(data, qsizetype(bytes));
    t.received += qint64(bytes);
    return bytes;
}

// libcurl calls this regularly even when no data arrives, so a stalled transfer also notices the
// abort; a non-zero result ends it.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpGet::Transfer*>(user)->abort->load() ? 1 : 0;
}

// The download itself; returns the error text, empty on success.
QString download(HttpGet::Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("the HTTP client cannot start");
    t.curl = curl;
    const QByteArray url = t.url.toUtf8();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    // Nothing may come from a cache on the way.
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own protocol list, so a redirect cannot lead to another scheme such as
    // file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // HTTP/1.0 has no chunked coding, which fits the check below that a file comes with an
    // announced length.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "VSTL6");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which would not suit a transfer running
    // beside other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops sending for a minute has cut the connection.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; without this line checkAbort would never be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // A file whose announced length is too large fails before its first byte.
    if (t.file)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxFileBytes));
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.announced = qint64(length);
    // libcurl does not copy the header list, so it may be freed only after the transfer has ended.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    t.curl = nullptr;

    // These causes are tested before the general result, otherwise the user would see libcurl's
    // write error text instead of the reason.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return t.file ? QStringLiteral("the file is too large") : QStringLiteral("the answer is too long");
    if (t.writeFailed)
        return QStringLiteral("the file cannot be written: ") + t.file->errorString();
    if (result != CURLE_OK)
        return QString::fromUtf8(curl_easy_strerror(result));
    // libcurl treats a 404 page as a successful transfer, so the status has to be checked here.
    // After redirects it is the status of the last answer.
    if (status < 200 || status > 299)
        return QStringLiteral("the server answered with status %1").arg(status);
    if (!t.file)
        return t.body.isEmpty() ? QStringLiteral("the answer is empty") : QString();
    if (t.announced < 0)
        return QStringLiteral("the server did not announce the length");
    // With 5000 bytes announced and 4200 received the file is refused, and the target is not
    // touched.
    if (t.received != t.announced)
        return QStringLiteral("the download is incomplete");
    return QString();
}

// Puts the finished private file in place of the target, which must be absent or a regular
// file (never a link, folder or device).
QString replaceTarget(HttpGet::Transfer& t) {
    const QFileInfo target(t.path);
    // exists() follows links and is false for a dangling one, so isSymLink is asked as well.
    if (target.exists() || target.isSymLink()) {
        if (target.isSymLink() || !target.isFile())
            return QStringLiteral("\"%1\" is not a regular file").arg(QDir::toNativeSeparators(t.path));
    }
    // Buffered bytes may still be waiting; a full disk can show up only here, and must do so
    // before the old target is replaced.
    if (!t.file->flush())
        return t.file->errorString();
    const QByteArray from = QFile::encodeName(t.file->fileName());
    const QByteArray to = QFile::encodeName(t.path);
    t.file->close();
    // start creates the temporary file in the target's own folder, so this rename stays within one
    // file system and needs no copying.
    if (std::rename(from.constData(), to.constData()) != 0)
        return QStringLiteral("the file cannot be put in place");
    // Switched off only after the rename. On failure it stays on, and start's reset of the file
    // deletes the partial download.
    t.file->setAutoRemove(false);
    return QString();
}

} // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent) { initialiseCurlOnce(); }

// The flag is set before joining, so the transfer stops at its next callback instead of running to
// its end. The join itself is required: destroying a joinable std::thread terminates the program.
HttpGet::~HttpGet() {
    if (abort_)
        abort_->store(true);
    if (thread_.joinable())
        thread_.join();
}

void HttpGet::getText(const QString& url, qint64 maxTextBytes) {
    if (busy_)
        return;
    auto transfer = std::make_shared<Transfer>();
    transfer->url = url;
    transfer->maxTextBytes = maxTextBytes;
    start(std::move(transfer));
}

void HttpGet::getFile(const QString& url, const QString& path, qint64 maxFileBytes) {
    if (busy_)
        return;
    auto transfer = std::make_shared<Transfer>();
    transfer->url = url;
    transfer->path = path;
    transfer->maxFileBytes = maxFileBytes;
    start(std::move(transfer));
}

void HttpGet::start(std::shared_ptr<Transfer> transfer) {
    busy_ = true;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (thread_.joinable())
        thread_.join();
    // A new flag for each download; the thread shares ownership of it through the Transfer.
    abort_ = std::make_shared<std::atomic<bool>>(false);
    transfer->abort = abort_;
    transfer->owner = this;
    thread_ = std::thread([transfer] {
        Transfer& t = *transfer;
        QString failure;
        if (!t.path.isEmpty()) {
            const QString folder = QFileInfo(t.path).absolutePath();
            // For a target "/a/install.exe" the template is "/a/.install.exe.XXXXXX", where Qt
            // replaces the X letters to get an unused name.
            t.file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") +
                                                      QFileInfo(t.path).fileName() + QStringLiteral(".XXXXXX"));
            if (!t.file->open())
                failure = QStringLiteral("the file cannot be created: ") + t.file->errorString();
        }
        if (failure.isEmpty())
            failure = download(t);
        if (failure.isEmpty() && t.file)
            failure = replaceTarget(t);
        if (t.file && !failure.isEmpty())
            t.file.reset(); // removes the partial download
        // The event carries copies, because the Transfer may already be gone when the owner's
        // event loop runs it.
        QPointer<HttpGet> owner = t.owner;
        const QByteArray body = t.body;
        const QString path = t.path;
        const qint64 size = t.received;
        const bool toFile = !t.path.isEmpty();
        post(t, [owner, failure, body, path, size, toFile] {
            if (!owner)
                return;
            // Comes before the signals, so a slot connected to them finds busy() false and can
            // start the next download at once.
            owner->finish();
            if (!failure.isEmpty())
                emit owner->error(failure);
            else if (toFile)
                emit owner->doneFile(path, size);
            else
                emit owner->doneText(body);
        });
    });
}

// Must run on the owner's thread, since a thread cannot join itself. Posting the event that leads
// here is the thread's last step, so the wait is short.
void HttpGet::finish() {
    if (thread_.joinable())
        thread_.join();
    busy_ = false;
}

} // namespace vistrel::update

#include "ui/main/update_flow.h"

#include "core/app_paths.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/prompts.h"
#include "ui/main/update_texts.h"
#include "update/http_get.h"
#include "update/installer_staging.h"
#include "update/update_addresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QWidget>

#include <limits>
#include <utility>

namespace vistrel {

using namespace update_texts;

namespace {
QString text(const char* literal) { return QString::fromUtf8(literal); }

// A version text is one line of printable characters (a line break may end it).
bool isOneLine(QByteArray body) {
    if (body.endsWith('\n'))
        body.chop(1);
    if (body.endsWith('\r'))
        body.chop(1);
    if (body.isEmpty())
        return false;
    for (const char c : body)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

constexpr qint64 kMiB = qint64(1) << 20;
} // namespace

UpdateFlow::UpdateFlow(QWidget* window, SettingsStore& settings, QProgressBar* gauge, QLabel* versionLabel)
    : QObject(window), window_(window), settings_(settings), gauge_(gauge), versionLabel_(versionLabel) {
    setObjectName(QStringLiteral("UpdateFlow"));
    HTTPGet1 = new update::HttpGet(this);
    HTTPGet1->setObjectName(QStringLiteral("HTTPGet1"));
    HTTPGet2 = new update::HttpGet(this);
    HTTPGet2->setObjectName(QStringLiteral("HTTPGet2"));
    HTTPGet3 = new update::HttpGet(this);
    HTTPGet3->setObjectName(QStringLiteral("HTTPGet3"));
    connect(HTTPGet1, &update::HttpGet::doneText, this, &UpdateFlow::HTTPGet1DoneString);
    connect(HTTPGet1, &update::HttpGet::error, this, &UpdateFlow::HTTPGet1Error);
    connect(HTTPGet2, &update::HttpGet::progress, this, &UpdateFlow::HTTPGet2Progress);
    connect(HTTPGet2, &update::HttpGet::doneFile, this, &UpdateFlow::HTTPGet2DoneFile);
    connect(HTTPGet2, &update::HttpGet::error, this, &UpdateFlow::HTTPGet2Error);
    connect(HTTPGet3, &update::HttpGet::doneText, this, &UpdateFlow::verifyAndStart);
    connect(HTTPGet3, &update::HttpGet::error, this, &UpdateFlow::refuse);
    // Detached, so the installer outlives this program. It gets no arguments and runs in its own
    // folder.
    hooks_.startInstaller = [](const QString& installer) {
        return QProcess::startDetached(installer, {}, QFileInfo(installer).absolutePath());
    };
    hooks_.endProgram = [this] { window_->close(); };
}

// The verifier task is cancelled and waited for as the flow goes.
UpdateFlow::~UpdateFlow() = default;

// Read from the settings for each request, so the flow keeps no address of its own.
QString UpdateFlow::serverBase() const { return settings_.read(keys::updateurl); }

QString UpdateFlow::installerPath() const { return paths::programFolder() + QLatin1String(update::kInstallerFile); }

void UpdateFlow::start() {
    // Without a server there is nothing to ask, and nothing to say about it.
    if (settings_.read(keys::prompt) || update::versionAddress(serverBase()).isEmpty())
        return;
    HTTPGet1->getText(update::versionAddress(serverBase()), kMaxVersionBytes);
}

void UpdateFlow::checkNow() {
    const QString address = update::versionAddress(serverBase());
    if (address.isEmpty()) {
        prompts().information(window_, text(kNoUpdateAddress));
        return;
    }
    onDemand_ = true;
    HTTPGet1->getText(address, kMaxVersionBytes);
}

void UpdateFlow::HTTPGet1DoneString(const QByteArray& body) {
    // Anything but one short line is no version text (an error page, a flood of bytes).
    if (!isOneLine(body)) {
        HTTPGet1Error();
        return;
    }
    const bool asked = std::exchange(onDemand_, false);
    if (!update::offersOtherVersion(body, texts::kVersion)) {
        if (asked)
            prompts().information(window_, text(kUpToDate));
        return;
    }
    const QString current = versionLabel_ ? versionLabel_->text() : QString::fromUtf8(texts::kVersion);
    const QString question = text(kCurrentVersion) + current + text(kAvailableVersion) +
                             QString::fromUtf8(body) + text(kUpdateNow);
    const int maxMb = settings_.read(keys::updatemaxmb);
    const qint64 maxBytes = (maxMb > 0 ? qint64(maxMb) : qint64(keys::updatemaxmb.fallback)) * kMiB;
    if (prompts().question(window_, question))
        HTTPGet2->getFile(update::installerAddress(serverBase()), installerPath(), maxBytes);
}

void UpdateFlow::HTTPGet1Error() {
    onDemand_ = false;
    prompts().error(window_, text(kInfoFailed));
}

// A total above the int range is scaled to fewer than a million steps. For 3000000000 bytes the
// scale is 3001 and the maximum 999666; at 1500000000 received the value is 499833. Smaller totals
// count single bytes. min keeps the value from passing the maximum.
void UpdateFlow::HTTPGet2Progress(qint64 total, qint64 received) {
    if (!gauge_)
        return;
    // The gauge counts in steps an int holds, whatever the file's size.
    const qint64 scale = total > std::numeric_limits<int>::max() ? total / 1000000 + 1 : 1;
    gauge_->show();
    gauge_->setMaximum(int(total / scale));
    gauge_->setValue(int(std::min(received, total) / scale));
}

// The reported name and size are not needed, as installerPath gives the same file again. Answering
// no leaves the download on disk, and no signature is requested.
void UpdateFlow::HTTPGet2DoneFile(const QString&, qint64) {
    if (gauge_)
        gauge_->hide();
    if (!prompts().question(window_, text(kInstallNow)))
        return;
    HTTPGet3->getText(update::signatureAddress(serverBase()), 64 * 1024);
}

void UpdateFlow::HTTPGet2Error() { prompts().error(window_, text(kDownloadFailed)); }

void UpdateFlow::verifyAndStart(const QByteArray& signature) {
    if (verifying_)
        return;
    verifying_ = true;
    verifier_.wait();
    const QString installer = installerPath();
    const QString privateParent = QDir::tempPath();
    const QByteArray key = settings_.read(keys::updatekey).toUtf8();
    // Reading the whole installer takes seconds for a large one: the check runs on a thread of
    // its own, and the window learns the outcome through a queued call. The destructor waits
    // for the task, so `this` outlives the call; Qt drops the call if the flow is gone by then.
    verifier_.start([this, installer, privateParent, signature, key](const CancelToken& stop) {
        const update::StagedInstaller staged =
            update::stageInstaller(installer, privateParent, signature, key, stop.flag());
        QMetaObject::invokeMethod(
            this,
            [this, staged] {
                verifying_ = false;
                if (staged.path.isEmpty())
                    refuse();
                else
                    startVerified(staged.path);
            },
            Qt::QueuedConnection);
    });
}

void UpdateFlow::startVerified(const QString& staged) {
    // Whether the installer really started or not, the program ends, as the installer expects.
    if (!hooks_.startInstaller(staged))
        update::removeStagedInstaller(staged);
    hooks_.endProgram();
}

void UpdateFlow::refuse() {
    // An installer that is not started is not kept.
    QFile::remove(installerPath());
    prompts().error(window_, text(kSignatureFailed));
}

} // namespace vistrel

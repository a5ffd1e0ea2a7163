#pragma once
// The update check of the start-up task: the version text from the update server, the
// question, the installer download with the toolbar gauge, the install question, the
// signature check and the start of the verified installer, which ends the program.
#include "core/background_task.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QWidget;

namespace vistrel {

class SettingsStore;

namespace update {
class HttpGet;
}

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    // What the flow does to the outside world at its end; tests replace both.
    struct Hooks {
        // Starts the verified installer, detached, without a shell; true when it started.
        std::function<bool(const QString& installer)> startInstaller;
        // Ends the program through the ordinary shutdown.
        std::function<void()> endProgram;
    };

    UpdateFlow(QWidget* window, SettingsStore& settings, QProgressBar* gauge, QLabel* versionLabel);
    // Stops a signature check under way and waits for it.
    ~UpdateFlow() override;
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The longest version text taken from the server: one short line.
    static constexpr qint64 kMaxVersionBytes = 64;

    // A signature check runs on its own thread.
    bool verifying() const { return verifying_; }

    // The start-up task's last step: asks for the version text unless the user turned the
    // check off ("prompt") or no update server is configured.
    void start();
    // The same check asked for by the user ("Check for updates"): also when the start-up check
    // is turned off, and it says when no update address is set or the program is up to date.
    void checkNow();

    // The installer file as downloaded: the program folder's "install.exe". Once its signature
    // arrives it is moved into a private folder of the temp folder, checked and started there.
    QString installerPath() const;

    update::HttpGet* HTTPGet1 = nullptr; // the version text
    update::HttpGet* HTTPGet2 = nullptr; // the installer
    update::HttpGet* HTTPGet3 = nullptr; // the installer's signature

public slots:
    void HTTPGet1DoneString(const QByteArray& body);
    void HTTPGet1Error();
    void HTTPGet2Progress(qint64 total, qint64 received);
    void HTTPGet2DoneFile(const QString& fileName, qint64 size);
    void HTTPGet2Error();

private:
    void verifyAndStart(const QByteArray& signature);
    void startVerified(const QString& staged);
    void refuse();
    QString serverBase() const;

    QWidget* window_;
    SettingsStore& settings_;
    QPointer<QProgressBar> gauge_;
    QPointer<QLabel> versionLabel_;
    Hooks hooks_;
    bool verifying_ = false;
    bool onDemand_ = false; // the running check was asked for by the user
    BackgroundTask verifier_;
};

} // namespace vistrel

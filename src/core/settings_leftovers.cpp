#include "settings_leftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace vistrel {

namespace {

// A lock file that names no holder is taken once it is this old; the toolkit writes the
// holder right after creating the file, so only a writer that died in between leaves it so.
constexpr qint64 kUnnamedLockAgeMs = 1000;

QString lockPathOf(const QString& settingsFile) { return settingsFile + QStringLiteral(".lock"); }

bool processRuns(qint64 pid) {
#if defined(Q_OS_UNIX)
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true; // unknown here: treated as running, the toolkit's own stale age applies
#endif
}

} // namespace

void releaseDeadSettingsLock(const QString& settingsFile) {
    const QString lockPath = lockPathOf(settingsFile);
    const QFileInfo lockInfo(lockPath);
    if (!lockInfo.exists() && !lockInfo.isSymLink())
        return;
    QLockFile lock(lockPath);
    if (lock.tryLock(0)) {
        lock.unlock(); // the toolkit found it stale itself
        return;
    }
    if (lock.error() != QLockFile::LockFailedError)
        return;
    qint64 pid = 0;
    QString host, application;
    bool dead = false;
    if (lock.getLockInfo(&pid, &host, &application))
        dead = (host.isEmpty() || host == QSysInfo::machineHostName()) && !processRuns(pid);
    else
        dead = lockInfo.lastModified().msecsTo(QDateTime::currentDateTime()) >= kUnnamedLockAgeMs;
    if (dead)
        lock.removeStaleLockFile();
}

void removeLeftSettingsTemporaries(const QString& settingsFile) {
    QLockFile lock(lockPathOf(settingsFile));
    if (!lock.tryLock(0))
        return;
    const QFileInfo settings(settingsFile);
    // The toolkit's random six letters and digits; a capital among them tells them from a word
    // a person would add ("VSTL6.ini.backup"), at the cost of keeping a few temporaries.
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(settings.fileName()) +
                                       QStringLiteral("\\.(?=[A-Za-z0-9]*[A-Z])[A-Za-z0-9]{6}$"));
    QDir folder(settings.absolutePath());
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!temporary.match(entry.fileName()).hasMatch() || !entry.isFile() || entry.isSymLink())
            continue;
#if defined(Q_OS_UNIX)
        if (entry.ownerId() != ::geteuid())
            continue;
#endif
        QFile::remove(entry.absoluteFilePath());
    }
    lock.unlock();
}

} // namespace vistrel

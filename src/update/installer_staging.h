#pragma once
// The downloaded installer, made safe to start: moved out of the program folder (which others
// may be able to write) into a new private folder, checked there, and started from there, so
// the file whose signature was checked is the file that runs.
#include <QByteArray>
#include <QString>

#include <atomic>

namespace vistrel::update {

struct StagedInstaller {
    QString path; // the checked installer, owner-only and executable; empty when refused
    QString why;  // what failed when refused
};

// Moves the file at `downloaded` into a new folder of mode 0700 below `privateParent`, opens it
// there without following links, and checks its signature on the open file. On success the
// file is made executable for its owner only and its path returned. On any failure nothing is
// left: neither the downloaded file, nor the folder, nor the file in it. Slow for a large
// file (it is read whole): call it off the interface thread.
StagedInstaller stageInstaller(const QString& downloaded, const QString& privateParent, const QByteArray& signature,
                               const QByteArray& publicKeyPem, const std::atomic<bool>* cancel = nullptr);

// Removes what stageInstaller left for a started installer's folder once it is no longer
// needed; used when a staged installer is not started after all.
void removeStagedInstaller(const QString& stagedPath);

} // namespace vistrel::update

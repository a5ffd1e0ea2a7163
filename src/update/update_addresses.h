#pragma once
// The update service's addresses and the version comparison.
#include <QByteArray>
#include <QString>

namespace vistrel::update {

inline constexpr char kVersionPath[] = "/info/ver.php?id=1";
inline constexpr char kInstallerPath[] = "/download/vstl/install.exe";
inline constexpr char kSignatureSuffix[] = ".sig";
inline constexpr char kInstallerFile[] = "install.exe";

// Base address (scheme, host, port; a trailing "/" is dropped) followed by the path; empty
// when no server is configured.
QString versionAddress(const QString& base);
QString installerAddress(const QString& base);
QString signatureAddress(const QString& base);

// The server's text names another version than ours: any difference, byte for byte and letter
// case significant, counts (an older version too).
bool offersOtherVersion(const QByteArray& serverText, const char* ourVersion);

} // namespace vistrel::update

/*
 * Derives the service's addresses from one configured base and tells whether the server's version
 * text differs from ours.
 */
#include "update/update_addresses.h"

namespace vistrel::update {

namespace {
// Surrounding spaces and all trailing slashes go first: " base// " with "/x" gives "base/x".
QString join(QString base, const char* path) {
    base = base.trimmed();
    if (base.isEmpty())
        return {};
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(path);
}
} // namespace

QString versionAddress(const QString& base) { return join(base, kVersionPath); }
QString installerAddress(const QString& base) { return join(base, kInstallerPath); }
QString signatureAddress(const QString& base) {
    // An empty base has to stay empty here, or the result would be a bare ".sig".
    const QString installer = installerAddress(base);
    return installer.isEmpty() ? installer : installer + QLatin1String(kSignatureSuffix);
}

bool offersOtherVersion(const QByteArray& serverText, const char* ourVersion) {
    return serverText != QByteArray(ourVersion);
}

} // namespace vistrel::update

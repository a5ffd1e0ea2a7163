/*
 * Turns EXIF text lines into position texts in two passes: the first gathers the lines that
 * mention GPS, the second rewrites those that begin with a latitude or longitude tag name.
 * mapAddress() then joins the two texts and takes the sign of each from its reference letter. No
 * state is kept between calls.
 */
#include "exif/gps_texts.h"

namespace vistrel::exif {

namespace {

// Replaces the first match of `what` (letter case ignored) by `by`.
void replaceFirst(QString& text, const QString& what, const QString& by) {
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), by);
}

// With "+" as secondsBy, "GPSLatitude = 48 Degrees 12 Minutes 30 Seconds" becomes "48+12+30+". The
// closing plus parts the latitude from the longitude in the address, so the longitude passes an
// empty string instead.
QString positionText(QString line, const QString& secondsBy, const QString& prefix) {
    replaceFirst(line, QStringLiteral(" Degrees "), QStringLiteral("+"));
    replaceFirst(line, QStringLiteral(" Minutes "), QStringLiteral("+"));
    replaceFirst(line, QStringLiteral(" Seconds"), secondsBy);
    replaceFirst(line, prefix, QString());
    return line;
}

QString referenceLetter(const QString& line, const QString& prefix) {
    return line.startsWith(prefix) ? line.mid(prefix.size()).trimmed() : QString();
}

} // namespace

GpsTexts deriveGps(const QStringList& exifLines) {
    GpsTexts gps;
    const QString latitude = QStringLiteral("GPSLatitude");
    const QString longitude = QStringLiteral("GPSLongitude");
    const QString latitudeRef = QStringLiteral("GPSLatitude Ref = ");
    const QString longitudeRef = QStringLiteral("GPSLongitude Ref = ");
    for (const QString& line : exifLines) {
        if (!gps.hasLatitude && line.contains(latitude))
            gps.hasLatitude = true;
        if (line.contains(QLatin1String("GPS")))
            gps.lines << line;
    }
    for (const QString& line : gps.lines) {
        // A Ref line begins with the tag name too, so it also sets the latitude text; the value
        // line has to come after it to replace that text.
        if (line.startsWith(latitude)) {
            gps.latitude = positionText(line, QStringLiteral("+"), QStringLiteral("GPSLatitude = "));
            if (line.startsWith(latitudeRef))
                gps.latitudeRef = referenceLetter(line, latitudeRef);
        }
        if (line.startsWith(longitude)) {
            gps.longitude = positionText(line, QString(), QStringLiteral("GPSLongitude = "));
            if (line.startsWith(longitudeRef))
                gps.longitudeRef = referenceLetter(line, longitudeRef);
        }
    }
    return gps;
}

QString mapAddress(const QString& base, const GpsTexts& gps) {
    QString address = base + QStringLiteral("/maps?q=");
    // The emptiness test keeps a lone minus out of the address when there is a letter but no
    // position text.
    if (!gps.latitude.isEmpty() && gps.latitudeRef.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        address += QLatin1Char('-');
    address += gps.latitude;
    if (!gps.longitude.isEmpty() && gps.longitudeRef.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0)
        address += QLatin1Char('-');
    address += gps.longitude;
    return address;
}

} // namespace vistrel::exif

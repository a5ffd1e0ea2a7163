/*
 * Turns the reader's text lines into latitude and longitude texts and builds a map address from
 * them. deriveGps() first collects the GPS lines, then walks those for the values and their
 * reference letters; mapAddress() joins the two texts and uses the letters only to choose a sign.
 * The conversion is plain text replacement, so parts of a line that match no pattern stay as they
 * are.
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

// With "+" for the seconds, "GPSLatitude = 49 Degrees 12 Minutes 30 Seconds" becomes "49+12+30+".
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
    // The position lines give the texts whatever order the tags come in; only without one
    // does the last line of the name (its reference) stand in.
    const QString latitudeValue = QStringLiteral("GPSLatitude = ");
    const QString longitudeValue = QStringLiteral("GPSLongitude = ");
    bool latitudeFound = false, longitudeFound = false;
    for (const QString& line : gps.lines) {
        if (line.startsWith(latitude)) {
            // A value line replaces whatever was set before and, once seen, keeps later reference
            // lines from overwriting the text. With "GPSLatitude Ref = N" alone, the text is that
            // whole line, because the value prefix does not occur in it.
            const bool value = line.startsWith(latitudeValue);
            if (value || !latitudeFound)
                gps.latitude = positionText(line, QStringLiteral("+"), latitudeValue);
            latitudeFound = latitudeFound || value;
            if (line.startsWith(latitudeRef))
                gps.latitudeRef = referenceLetter(line, latitudeRef);
        }
        if (line.startsWith(longitude)) {
            // The longitude ends the query, so nothing replaces its seconds word, while the "+"
            // after the latitude's seconds separates the two positions.
            const bool value = line.startsWith(longitudeValue);
            if (value || !longitudeFound)
                gps.longitude = positionText(line, QString(), longitudeValue);
            longitudeFound = longitudeFound || value;
            if (line.startsWith(longitudeRef))
                gps.longitudeRef = referenceLetter(line, longitudeRef);
        }
    }
    return gps;
}

QString mapAddress(const QString& base, const GpsTexts& gps) {
    QString address = base + QStringLiteral("/maps?q=");
    // A position stored with a negative sign (a signed rational) has its hemisphere already.
    const auto signedAlready = [](const QString& text) { return text.startsWith(QLatin1Char('-')); };
    // With the letter "S", "33+51+25+" goes into the address as "-33+51+25+". An empty latitude
    // gets no sign, and without a letter the text is added unsigned.
    if (!gps.latitude.isEmpty() && !signedAlready(gps.latitude) &&
        gps.latitudeRef.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        address += QLatin1Char('-');
    address += gps.latitude;
    if (!gps.longitude.isEmpty() && !signedAlready(gps.longitude) &&
        gps.longitudeRef.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0)
        address += QLatin1Char('-');
    address += gps.longitude;
    return address;
}

} // namespace vistrel::exif

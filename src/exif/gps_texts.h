#pragma once
// What the editor derives from the EXIF text for the GPS view: the GPS lines, the latitude and
// longitude texts and the map address. Pure text work on the reader's lines.
#include <QString>
#include <QStringList>

namespace vistrel::exif {

struct GpsTexts {
    QStringList lines;          // every line that contains "GPS", in order
    bool hasLatitude = false;   // a line contains "GPSLatitude" (enables the GPS commands)
    QString latitude;           // from the last "GPSLatitude = " line; without one, from the
                                // last line beginning with "GPSLatitude"
    QString longitude;          // the same for "GPSLongitude"
    QString latitudeRef;        // the stored letter of the last "GPSLatitude Ref" line
    QString longitudeRef;       // the stored letter of the last "GPSLongitude Ref" line
};

// Derives the texts from the EXIF text's lines (the reader's lines; an empty first line, as the
// text delivers it, does no harm).
GpsTexts deriveGps(const QStringList& exifLines);

// base + "/maps?q=" + latitude text + longitude text. A southern latitude or a western
// longitude gets a "-" before its text, so the map shows the right hemisphere, unless the text
// carries its own sign.
QString mapAddress(const QString& base, const GpsTexts& gps);

} // namespace vistrel::exif

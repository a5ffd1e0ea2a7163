#pragma once
// The editor's EXIF state for the last single file opened: the reader's record and the GPS
// texts derived from its text, plus the information message composed from them.
#include "core/bytes.h"
#include "exif/exif_reader.h"
#include "exif/gps_texts.h"

namespace vistrel::exif {

struct ExifState {
    ExifRecord record;
    GpsTexts gps;

    bool hasExif() const { return record.hasExif; }
    // The GPS commands are offered when a line names the latitude.
    bool hasPosition() const { return gps.hasLatitude; }
};

// The EXIF step's work for a file already read: read the record, derive the GPS texts (from an
// empty text when the file has no EXIF).
ExifState readExifState(const QString& path, ByteView fileBytes, const QLocale& locale,
                        const std::atomic<bool>* cancel = nullptr);

// "EXIF version: " and the version, cut to 20 characters, then "\r", then the summary; a
// "Colour Profile: " line with the name of the picture's colour profile (when it has one) goes
// before the artist, copyright and position lines.
QString infoMessage(const ExifRecord& record, const QString& profileName = {});

} // namespace vistrel::exif

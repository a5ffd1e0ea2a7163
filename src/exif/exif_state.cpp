/*
 * Runs the EXIF step for a file already in memory and composes the information message from its
 * record. The record is read first because the GPS texts are derived from its lines.
 */
#include "exif/exif_state.h"

#include <algorithm>

namespace vistrel::exif {

ExifState readExifState(const QString& path, ByteView fileBytes, const QLocale& locale,
                        const std::atomic<bool>* cancel) {
    ExifState state;
    state.record = readExifFile(path, fileBytes, locale, cancel);
    state.gps = deriveGps(state.record.hasExif ? state.record.lines : QStringList());
    return state;
}

QString infoMessage(const ExifRecord& record, const QString& profileName) {
    QStringList summary = record.summary;
    if (!profileName.isEmpty() && record.error.isEmpty()) {
        // Without one of the three labelled lines the profile goes at the end; otherwise the
        // lowest matching index wins, whichever label it belongs to.
        qsizetype at = summary.size();
        for (const char* later : {"Artist: ", "Copyright: ", "GPS Position: "})
            for (qsizetype i = 0; i < summary.size(); ++i)
                if (summary[i].startsWith(QLatin1String(later)))
                    at = std::min(at, i);
        summary.insert(at, QStringLiteral("Colour Profile: ") + profileName.left(60));
    }
    // The label takes 14 of the 20 characters, which leaves at most 6 for the version.
    return (QStringLiteral("EXIF version: ") + record.version).left(20) + QLatin1Char('\r') +
           summary.join(QStringLiteral("\r\n"));
}

} // namespace vistrel::exif

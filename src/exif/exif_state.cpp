#include "exif/exif_state.h"

namespace vistrel::exif {

ExifState readExifState(const QString& path, ByteView fileBytes, const QLocale& locale,
                        const std::atomic<bool>* cancel) {
    ExifState state;
    state.record = readExifFile(path, fileBytes, locale, cancel);
    state.gps = deriveGps(state.record.hasExif ? state.record.lines : QStringList());
    return state;
}

QString infoMessage(const ExifRecord& record) {
    return (QStringLiteral("EXIF version: ") + record.version).left(20) + QLatin1Char('\r') + record.summaryText();
}

} // namespace vistrel::exif

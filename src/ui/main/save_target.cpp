/*
 * Works out names for saving: saveTargetFor turns a typed name into a path and a kind of output,
 * and proposedSaveName builds a suggestion. OutputFormat::Jpeg stands for the probe's file in
 * whichever encode format is current, so that format is passed along throughout.
 */
#include "ui/main/save_target.h"

#include <QDir>
#include <QFileInfo>

namespace vistrel {

namespace {

QString formatName(OutputFormat written, EncodeFormat current) {
    switch (written) {
    case OutputFormat::Bmp:
        return QStringLiteral("bmp");
    case OutputFormat::Png:
        return QStringLiteral("png");
    case OutputFormat::Jpeg:
        break;
    }
    return QString::fromLatin1(encodeFormatName(current));
}

} // namespace

QString writtenExtension(OutputFormat written, EncodeFormat current) {
    // Handled apart because an encode format's extension can differ from its name, as ".jpg" does
    // from "jpeg".
    if (written == OutputFormat::Jpeg)
        return QString::fromLatin1(encodeFormatExtension(current));
    return QLatin1Char('.') + formatName(written, current);
}

SaveTarget saveTargetFor(const QString& typed, OutputFormat command, EncodeFormat current) {
    const QString suffix = QFileInfo(typed).suffix().toLower();
    // A recognised extension outweighs the command: "cat.jpg" typed in a PNG export still gives
    // the probe's file.
    if (const std::optional<EncodeFormat> format = encodeFormatOfName(typed.toStdString()))
        return {typed, OutputFormat::Jpeg, format};
    if (suffix == QLatin1String("png"))
        return {typed, OutputFormat::Png, std::nullopt};
    if (suffix == QLatin1String("bmp"))
        return {typed, OutputFormat::Bmp, std::nullopt};
    // The extension is appended, not swapped in, so "photo.v2" saved as JPEG becomes
    // "photo.v2.jpg".
    SaveTarget target{typed + writtenExtension(command, current), command, std::nullopt};
    if (command == OutputFormat::Jpeg)
        target.probeFormat = current;
    return target;
}

QString proposedSaveName(const QString& folder, const QString& stem, OutputFormat command,
                         EncodeFormat current) {
    // Stem "cat" gives "cat-jpeg.jpg" or "cat-png.png".
    const QString name =
        stem + QLatin1Char('-') + formatName(command, current) + writtenExtension(command, current);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

} // namespace vistrel

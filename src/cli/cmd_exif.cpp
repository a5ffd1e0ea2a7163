// vistrel-cli exif FILE: the EXIF step of the editor on one file: whether it has EXIF, the
// version, the EXIF text, the GPS lines with the latitude, longitude and map address, and the
// summary of the information message.
#include "command.h"

#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "cli/desktop_settings.h"
#include "exif/exif_reader.h"
#include "exif/gps_texts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace vistrel::cli {

namespace {

// A value as a number when it is one, as text otherwise.
QJsonValue valueOf(const QString& text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QJsonValue(number) : QJsonValue(text);
}

// "Tag = value" lines as [{"tag":..., "value":...}], in their order (tags may repeat).
QJsonArray entries(const QStringList& lines, const QString& separator) {
    QJsonArray array;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype at = line.indexOf(separator);
        QJsonObject entry;
        entry[QStringLiteral("tag")] = at < 0 ? line : line.left(at);
        entry[QStringLiteral("value")] = at < 0 ? QJsonValue() : valueOf(line.mid(at + separator.size()));
        array.append(entry);
    }
    return array;
}

// A position text ("33+51+54+": degrees, minutes, seconds, each a number or a fraction) in
// decimal degrees, negative for the given reference letter; null when it does not read.
QJsonValue degrees(const QString& text, const QString& reference, char16_t negative) {
    const QStringList parts = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return QJsonValue();
    double value = 0;
    double unit = 1;
    for (const QString& part : parts) {
        double number = 0;
        bool ok = false;
        const qsizetype slash = part.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            number = part.trimmed().toDouble(&ok);
        } else {
            bool ok2 = false;
            const double denominator = part.mid(slash + 1).trimmed().toDouble(&ok2);
            number = part.left(slash).trimmed().toDouble(&ok) / denominator;
            ok = ok && ok2 && denominator != 0;
        }
        if (!ok)
            return QJsonValue();
        value += number / unit;
        unit *= 60;
    }
    if (reference.trimmed().startsWith(QChar(negative), Qt::CaseInsensitive))
        value = -value;
    return value;
}

class ExifCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("FILE", input_, "picture file; EXIF is read from .jpg .jpeg .jpe .tif .tiff .nef files")
            ->required();
        app.add_flag("--json", json_, "one JSON object; positions in decimal degrees, numbers as numbers");
        settings_.declare(app, "the map address (\"mapurl\")");
    }

    void run(FileArguments& files) override {
        const QString path = files.input(input_);
        const Bytes bytes = readFile(path);
        // The name as given decides the container and is the one the summary shows (the path Qt
        // reads may be a descriptor's stand-in).
        const QFileInfo named(textArgument(input_));
        const exif::FileFacts facts{named.fileName(), qint64(bytes.size()), QFileInfo(path).lastModified()};
        const exif::ExifRecord record =
            exif::readExif(bytes, exif::containerFor(named.fileName()), facts, QLocale::system());
        const exif::GpsTexts gps = exif::deriveGps(record.lines);

        if (json_) {
            QJsonObject object;
            object[QStringLiteral("has_exif")] = record.hasExif;
            object[QStringLiteral("version")] = record.version;
            object[QStringLiteral("text")] = entries(record.lines, QStringLiteral(" = "));
            object[QStringLiteral("gps")] = entries(gps.lines, QStringLiteral(" = "));
            object[QStringLiteral("latitude")] = degrees(gps.latitude, gps.latitudeRef, u'S');
            object[QStringLiteral("longitude")] = degrees(gps.longitude, gps.longitudeRef, u'W');
            object[QStringLiteral("map")] = exif::mapAddress(settings_.read(keys::mapurl), gps);
            object[QStringLiteral("summary")] = entries(record.summary, QStringLiteral(": "));
            printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
            return;
        }
        printLine(QStringLiteral("has-exif: ") + (record.hasExif ? QStringLiteral("yes") : QStringLiteral("no")));
        printLine(QStringLiteral("version: ") + record.version);
        printLine(QStringLiteral("[text]"));
        for (const QString& line : record.lines)
            printLine(line);
        printLine(QStringLiteral("[gps]"));
        for (const QString& line : gps.lines)
            printLine(line);
        printLine(QStringLiteral("latitude: ") + gps.latitude);
        printLine(QStringLiteral("longitude: ") + gps.longitude);
        printLine(QStringLiteral("map: ") + exif::mapAddress(settings_.read(keys::mapurl), gps));
        printLine(QStringLiteral("[summary]"));
        for (const QString& line : record.summary)
            printLine(line);
    }

private:
    DesktopSettings settings_;
    std::string input_;
    bool json_ = false;
};

} // namespace

std::unique_ptr<Command> makeExifCommand() {
    return std::make_unique<ExifCommand>();
}

} // namespace vistrel::cli

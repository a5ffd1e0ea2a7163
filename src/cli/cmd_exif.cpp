// vistrel-cli exif FILE: the EXIF step of the editor on one file: whether it has EXIF, the
// version, the EXIF text, the GPS lines with the latitude, longitude and map address, and the
// summary of the information message.
#include "command.h"

#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "exif/exif_reader.h"
#include "exif/gps_texts.h"

#include <QFileInfo>
#include <QLocale>

namespace vistrel::cli {

namespace {

class ExifCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("FILE", input_, "picture file; EXIF is read from .jpg .jpeg .jpe .tif .tiff .nef files")
            ->required();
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
        const SettingsStore settings;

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
        printLine(QStringLiteral("map: ") + exif::mapAddress(settings.read(keys::mapurl), gps));
        printLine(QStringLiteral("[summary]"));
        for (const QString& line : record.summary)
            printLine(line);
    }

private:
    std::string input_;
};

} // namespace

std::unique_ptr<Command> makeExifCommand() {
    return std::make_unique<ExifCommand>();
}

} // namespace vistrel::cli

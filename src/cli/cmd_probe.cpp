// vistrel-cli probe IN [--quality Q] [--baseline] [--jpeg F] [--export-bmp F] [--export-png F]:
// the editor's compression probe on one file, with its readouts one per line.
#include "command_registry.h"

#include "core/compression_probe.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/probe_texts.h"

#include <QLocale>

#include <optional>

namespace vistrel::cli {

namespace {

constexpr int kDefaultQuality = 74;

struct ProbeOptions {
    QString input;
    int quality = kDefaultQuality;
    bool progressive = true;
    QString jpegPath, bmpPath, pngPath;
};

ProbeOptions parseOptions(const QStringList& arguments) {
    ProbeOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        auto value = [&]() { return takeOptionValue(arguments, i); };
        if (argument == QLatin1String("--quality")) {
            options.quality = parseInt(value(), "quality");
            if (options.quality < 0 || options.quality > 100)
                throw UsageError("quality must be from 0 to 100");
        } else if (argument == QLatin1String("--baseline")) {
            options.progressive = false;
        } else if (argument == QLatin1String("--jpeg")) {
            options.jpegPath = value();
        } else if (argument == QLatin1String("--export-bmp")) {
            options.bmpPath = value();
        } else if (argument == QLatin1String("--export-png")) {
            options.pngPath = value();
        } else if (argument.startsWith(QLatin1String("--")) || !options.input.isEmpty()) {
            throw UsageError("unexpected argument \"" + argument.toStdString() + "\"");
        } else {
            options.input = argument;
        }
    }
    if (options.input.isEmpty())
        throw UsageError("probe needs an input file");
    return options;
}

const char* colourName(SizeColour colour) {
    switch (colour) {
    case SizeColour::Lime:
        return "lime";
    case SizeColour::Red:
        return "red";
    case SizeColour::Yellow:
        return "yellow";
    }
    return "";
}

int runProbe(const QStringList& arguments) {
    const ProbeOptions options = parseOptions(arguments);
    const Bytes source = readFile(options.input);
    printLine(QStringLiteral("kind: %1").arg(int(sniffKind(source))));
    const Picture working = decodePicture(source);
    const int inputKb = int(source.size() / 1024);

    // The left pane shows the working picture itself, so it is also the input view.
    const ProbeResult result = runCompressionProbe(working, working, options.quality, options.progressive,
                                                   inputKb, QLocale::system());

    printLine(QStringLiteral("size: %1x%2").arg(working.width()).arg(working.height()));
    printLine(QStringLiteral("input: %1").arg(inputKb));
    printLine(QStringLiteral("output: %1").arg(result.outputKb));
    printLine(QStringLiteral("bytes: %1").arg(result.jpeg.size()));
    printLine(QStringLiteral("colour: %1").arg(QLatin1String(colourName(result.colour))));
    printLine(QStringLiteral("ratio: ") +
              result.ratioText.value_or(QLatin1String(probe_texts::kNotAvailable)));
    printLine(QStringLiteral("difference: ") + result.differenceText);

    if (!options.jpegPath.isEmpty())
        writeFileAtomically(options.jpegPath, result.jpeg);
    if (!options.bmpPath.isEmpty() || !options.pngPath.isEmpty()) {
        // Exports are the output JPEG decompressed, as in the editor.
        const Picture output = result.decoded.empty() ? decodeJpeg(result.jpeg) : result.decoded;
        if (!options.bmpPath.isEmpty())
            writeBmpFile(options.bmpPath, output);
        if (!options.pngPath.isEmpty())
            writePngFile(options.pngPath, output);
    }
    return kExitOk;
}

CommandRegistration
    reg({"probe", "IN [--quality Q] [--baseline] [--jpeg F] [--export-bmp F] [--export-png F]", &runProbe});
} // namespace

} // namespace vistrel::cli

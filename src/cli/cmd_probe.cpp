// vistrel-cli probe IN [--quality Q] [--baseline] [--jpeg F] [--export-bmp F] [--export-png F]:
// the editor's compression probe on one file, with its readouts one per line.
#include "command.h"

#include "core/compression_probe.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/probe_texts.h"
#include "core/settings_keys.h"

#include <QLocale>

namespace vistrel::cli {

namespace {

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

class ProbeCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to probe: JPEG, BMP or PNG, recognised by content")->required();
        qualityOption_ =
            app.add_option("--quality", quality_, "JPEG quality from 0 to 100 (default 74)")->type_name("Q");
        app.add_flag("--baseline", baseline_, "baseline instead of progressive JPEG");
        app.add_option("--jpeg", jpegPath_, "write the output JPEG")->type_name("F");
        app.add_option("--export-bmp", bmpPath_, "write the output JPEG decompressed, as BMP")
            ->type_name("F");
        app.add_option("--export-png", pngPath_, "write the output JPEG decompressed, as PNG")
            ->type_name("F");
    }

    void run(FileArguments& files) override {
        int quality = keys::kDefaultQuality;
        if (qualityOption_->count() > 0) {
            quality = parseInt(quality_, "quality");
            if (quality < 0 || quality > 100)
                throw UsageError("quality must be from 0 to 100");
        }

        const Bytes source = readFile(files.input(input_));
        printLine(QStringLiteral("kind: %1").arg(int(sniffKind(source))));
        const Picture working = decodePicture(source);
        const int inputKb = int(source.size() / 1024);

        // The left pane shows the working picture itself, so it is also the input view.
        const ProbeResult result =
            runCompressionProbe(working, working, quality, !baseline_, inputKb, QLocale::system());

        printLine(QStringLiteral("size: %1x%2").arg(working.width()).arg(working.height()));
        printLine(QStringLiteral("input: %1").arg(inputKb));
        printLine(QStringLiteral("output: %1").arg(result.outputKb));
        printLine(QStringLiteral("bytes: %1").arg(result.jpeg.size()));
        printLine(QStringLiteral("colour: %1").arg(QLatin1String(colourName(result.colour))));
        printLine(QStringLiteral("ratio: ") +
                  result.ratioText.value_or(QLatin1String(probe_texts::kNotAvailable)));
        printLine(QStringLiteral("difference: ") + result.differenceText);

        if (!jpegPath_.empty())
            writeFileAtomically(files.output(jpegPath_), result.jpeg);
        if (!bmpPath_.empty() || !pngPath_.empty()) {
            // Exports are the output JPEG decompressed, as in the editor.
            const Picture output = result.decoded.empty() ? decodeJpeg(result.jpeg) : result.decoded;
            if (!bmpPath_.empty())
                writeBmpFile(files.output(bmpPath_), output);
            if (!pngPath_.empty())
                writePngFile(files.output(pngPath_), output);
        }
    }

private:
    std::string input_, quality_, jpegPath_, bmpPath_, pngPath_;
    bool baseline_ = false;
    const CLI::Option* qualityOption_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeProbeCommand() {
    return std::make_unique<ProbeCommand>();
}

} // namespace vistrel::cli

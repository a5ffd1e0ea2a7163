// vistrel-cli probe IN [--quality Q | --max-size KB | --min-ssim S] [--baseline | --progressive]
// [--optimize] [--subsampling 420|422|444 | --best-subsampling] [--format F] [--output F (or
// --jpeg F)] [--export-bmp F] [--export-png F] [--keep-meta WHAT] [--srgb]: the editor's
// compression probe on one file, with its readouts one per line; the quality given, or chosen by
// a size or SSIM goal. The output keeps the photo's metadata as the editor's Save does. With WebP
// or AVIF chosen the readouts describe that format's file.
#include "command.h"
#include "core/format_registry.h"
#include "encoder_options.h"
#include "format_option.h"
#include "photo_options.h"
#include "quality_options.h"

#include "core/compression_probe.h"
#include "batch/quality_rule.h"
#include "core/encode_goal.h"
#include "core/ssimulacra2.h"
#include "core/format_probe.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/probe_texts.h"
#include "core/settings_keys.h"

#include <QFile>
#include "core/visual_difference.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace vistrel::cli {

namespace {

void ignoreLine(const QString&) {}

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
        app.add_option("IN", input_, "picture to probe: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content; - for standard input")->required();
        qualityOptions_.declare(app, "JPEG quality from 0 to 100 (default 74)");
        encoderOptions_.declare(app, true);
        app.add_flag("--json", json_, "the readouts as one JSON object with numbers");
        app.add_option("--output,--jpeg", jpegPath_, "write the output file (- for standard output; the readouts then go to standard error)")->type_name("F");
        formatOption_.declare(app);
        app.add_option("--export-bmp", bmpPath_, "write the output JPEG decompressed, as BMP")
            ->type_name("F");
        app.add_option("--export-png", pngPath_, "write the output JPEG decompressed, as PNG")
            ->type_name("F");
        photoOptions_.declare(app);
    }

    void run(FileArguments& files) override {
        const EncodeGoal rule = qualityOptions_.rule(keys::kDefaultQuality, "quality must be from 0 to 100");
        const JpegEncoding encoding = encoderOptions_.encoding();
        const MetaKeep keep = photoOptions_.keep();
        // With "best" the format is the search's answer, and it names the output's extension.
        const bool best = formatOption_.best();
        if (best && !rule.searched())
            throw UsageError("--format best chooses by a goal: give --max-size, --min-ssim or --min-score");
        if (best && jpegPath_ != "-" && encodeFormatOfName(jpegPath_))
            throw UsageError("with --format best the output is named by the format chosen: give --output without "
                             "an extension");
        EncodeFormat format = best ? EncodeFormat::Jpeg : formatOption_.format(jpegPath_);

        const Bytes source = files.read(input_);
        // Every output is checked (never one of the inputs) before anything is written. With the
        // output file going to standard output, the readouts go to standard error.
        const auto outputFor = [&](EncodeFormat chosen) {
            return jpegPath_.empty() || jpegPath_ == "-"
                       ? QString()
                       : files.output(best ? jpegPath_ + encodeFormatExtension(chosen) : jpegPath_);
        };
        QString jpegOut;
        if (best)
            for (const OutputFormatInfo& other : outputFormats())
                outputFor(other.format);
        else
            jpegOut = outputFor(format);
        const QString bmpOut = bmpPath_.empty() ? QString() : files.output(bmpPath_);
        const QString pngOut = pngPath_.empty() ? QString() : files.output(pngPath_);
        const auto printLine = json_ ? &ignoreLine : jpegPath_ == "-" ? &printError : &cli::printLine;
        printLine(QStringLiteral("kind: %1").arg(int(sniffKind(source))));
        LoadOptions options;
        options.toSrgb = photoOptions_.toSrgb();
        const LoadedPhoto loaded = loadPhoto(source, options);
        for (const QString& notice : loaded.notices)
            printError(QStringLiteral("warning: ") + QFile::decodeName(input_.c_str()) + QStringLiteral(": ") + notice);
        const Picture& working = loaded.picture;
        const int inputKb = int(source.size() / 1024);
        const PhotoMetadata written = metadataForOutput(loaded.metadata, keep, working.width(), working.height());

        // The left pane shows the working picture itself, so it is also the input view. A fixed
        // quality is the editor's probe; a goal is searched with the probe's own encoder and the
        // probe takes over the file it settled on (and what it measured of it).
        const bool searched = rule.searched();
        QualityChoice choice{rule.quality, true};
        ProbeResult result;
        std::optional<double> score; // known when a score goal measured it
        if (searched) {
            GoalRequest request;
            request.goal = rule;
            request.format = format;
            request.bestFormat = best;
            request.jpeg = encoding;
            request.metadata = &written;
            request.keepDecoded = true;
            GoalEncode found = encodeForGoal(working, request);
            format = found.format;
            choice = found.choice;
            const std::optional<double> knownSsim = found.ssim;
            score = found.score;
            result = probeOfEncode(std::move(found), working, inputKb, QLocale::system(), nullptr, knownSsim);
        } else {
            result = runFormatProbe(format, working, working, choice.quality, encoding, inputKb, QLocale::system(),
                                    nullptr, &written);
        }
        if (best)
            jpegOut = outputFor(format);
        // The perceptual score of the output against the picture, after the other readouts.
        if (!score && !result.decoded.empty()) {
            try {
                score = ssimulacra2(working, result.decoded);
            } catch (const Error&) {
                // Too small a picture to score: shown as not available.
            }
        }

        if (format != EncodeFormat::Jpeg || best)
            printLine(QStringLiteral("format: ") + QLatin1String(encodeFormatName(format)));
        printLine(QStringLiteral("size: %1x%2").arg(working.width()).arg(working.height()));
        printLine(QStringLiteral("input: %1").arg(inputKb));
        printLine(QStringLiteral("output: %1").arg(result.outputKb));
        printLine(QStringLiteral("bytes: %1").arg(result.jpeg.size()));
        printLine(QStringLiteral("colour: %1").arg(QLatin1String(colourName(result.colour))));
        printLine(QStringLiteral("ratio: ") +
                  result.ratioText.value_or(QLatin1String(probe_texts::kNotAvailable)));
        printLine(QStringLiteral("difference: ") + result.differenceText);
        // Four decimals and a '.' whatever the locale (QString::number is the C locale's).
        printLine(QStringLiteral("ssim: ") + (result.ssim ? QString::number(*result.ssim, 'f', 4)
                                                          : QLatin1String(probe_texts::kNotAvailable)));
        printLine(QStringLiteral("score: ") +
                  (score ? QString::number(*score, 'f', 2) : QLatin1String(probe_texts::kNotAvailable)));
        if (searched)
            printLine(QStringLiteral("quality: %1").arg(choice.quality));
        if (json_) {
            // The same figures as numbers; the visual difference is measured again for its value.
            QJsonObject object;
            object[QStringLiteral("kind")] = int(sniffKind(source));
            if (format != EncodeFormat::Jpeg || best)
                object[QStringLiteral("format")] = QLatin1String(encodeFormatName(format));
            object[QStringLiteral("width")] = working.width();
            object[QStringLiteral("height")] = working.height();
            object[QStringLiteral("input_kb")] = inputKb;
            object[QStringLiteral("output_kb")] = result.outputKb;
            object[QStringLiteral("input_bytes")] = double(source.size());
            object[QStringLiteral("bytes")] = double(result.jpeg.size());
            object[QStringLiteral("colour")] = QLatin1String(colourName(result.colour));
            object[QStringLiteral("ratio")] =
                inputKb > 0 && result.outputKb > 0 ? QJsonValue(100.0 * inputKb / result.outputKb) : QJsonValue();
            object[QStringLiteral("difference")] =
                result.decoded.empty() ? QJsonValue() : QJsonValue(visualDifference(working, result.decoded));
            object[QStringLiteral("ssim")] = result.ssim ? QJsonValue(*result.ssim) : QJsonValue();
            object[QStringLiteral("score")] = score ? QJsonValue(*score) : QJsonValue();
            object[QStringLiteral("quality")] = choice.quality;
            object[QStringLiteral("goal_reached")] = choice.reached;
            (jpegPath_ == "-" ? &printError : &cli::printLine)(
                QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        }
        if (searched && rule.bestSubsampling && format == EncodeFormat::Jpeg)
            printLine(QStringLiteral("subsampling: %1").arg(QLatin1String(subsamplingName(choice.subsampling))));
        if (!choice.reached)
            printError(batch::missedGoalNotice(rule, choice.quality));

        if (jpegPath_ == "-")
            files.writeOutput(jpegPath_, [&result](const ByteSink& sink) { sink(result.jpeg); });
        else if (!jpegOut.isEmpty())
            writeFileAtomically(jpegOut, result.jpeg);
        if (!bmpOut.isEmpty() || !pngOut.isEmpty()) {
            // Exports are the output file decompressed, as in the editor.
            const Picture output = result.decoded.empty() ? decodeEncoded(format, result.jpeg) : result.decoded;
            if (!bmpOut.isEmpty())
                writeBmpFile(bmpOut, output);
            if (!pngOut.isEmpty())
                writePngFile(pngOut, output, written.icc);
        }
    }

private:
    std::string input_, jpegPath_, bmpPath_, pngPath_;
    bool json_ = false;
    QualityOptions qualityOptions_;
    EncoderOptions encoderOptions_;
    PhotoOptions photoOptions_;
    FormatOption formatOption_;
};

} // namespace

std::unique_ptr<Command> makeProbeCommand() {
    return std::make_unique<ProbeCommand>();
}

} // namespace vistrel::cli

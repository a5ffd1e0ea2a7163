/*
 * Chooses an output format from a file name, settles the quality, and encodes a picture into that
 * output through FileArguments. The format is decided from the name alone, so a subcommand can
 * call outputFormatOf before it has a picture and hand the result to writePicture later. The
 * options must have been declared and parsed by then, because writePicture asks them for the
 * quality and the JPEG encoding.
 */
#include "cli/picture_output.h"

#include "cli/command.h"
#include "core/bmp_writer.h"
#include "core/encoder_settings.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"

#include <QString>

#include <algorithm>

namespace vistrel::cli {

OutputFormat outputFormatOf(const std::string& name) {
    if (name == "-")
        return OutputFormat::Bmp;
    const QString text = QString::fromLocal8Bit(QByteArray::fromStdString(name));
    // The dot is part of each extension, so "photo.JPG" is a JPEG while a file named just "jpg" is
    // refused.
    const auto endsWith = [&](const char* extension) { return text.endsWith(QLatin1String(extension), Qt::CaseInsensitive); };
    if (endsWith(".bmp"))
        return OutputFormat::Bmp;
    if (endsWith(".png"))
        return OutputFormat::Png;
    if (endsWith(".jpg") || endsWith(".jpeg"))
        return OutputFormat::Jpeg;
    if (endsWith(".webp"))
        return OutputFormat::Webp;
    if (endsWith(".avif"))
        return OutputFormat::Avif;
    if (endsWith(".jxl"))
        return OutputFormat::Jxl;
    throw UsageError("the output \"" + name + "\" must end in .bmp, .png, .jpg, .jpeg, .webp, .avif or .jxl (the format it is written in)");
}

void PictureOutputOptions::declare(CLI::App& app) {
    app.add_option("--quality", quality_,
                   "quality 0..100 of a .jpg, .webp, .avif or .jxl output (default 74, or the desktop's with --settings)")
        ->type_name("Q");
    settings_.declare(app, "the output's quality and JPEG encoding");
}

int PictureOutputOptions::quality() const {
    // A stored setting is clamped while a typed value is refused: 120 in the settings becomes 100,
    // but --quality 120 is a usage error.
    if (quality_.empty())
        return std::clamp(settings_.read(keys::q), 0, 100);
    const int quality = parseInt(quality_, "quality");
    if (quality < 0 || quality > 100)
        throw UsageError("quality must be between 0 and 100");
    return quality;
}

void writePicture(FileArguments& files, const std::string& name, OutputFormat format, const Picture& picture,
                  const PictureOutputOptions& options) {
    if (picture.empty())
        throw Error("Cannot write an empty picture");
    // Checked before anything is encoded.
    const int quality = options.quality();
    switch (format) {
    case OutputFormat::Bmp:
        files.writeOutput(name, [&picture](const ByteSink& sink) { writeBmp(picture, sink); });
        return;
    case OutputFormat::Png:
        files.writeOutput(name, [&picture](const ByteSink& sink) { writePng(picture, sink); });
        return;
    case OutputFormat::Jpeg: {
        // The encoding comes from the settings even when --quality overrides the stored quality.
        const DesktopSettings& settings = options.settings();
        const JpegEncoding encoding{settings.read(keys::progressive), settings.read(keys::optimize),
                                    subsamplingFromSetting(settings.read(keys::subsampling))};
        // The file is encoded whole in memory before writeOutput is called, so a failing encoder
        // never gets as far as the output.
        const Bytes jpeg = encodeJpeg(picture, JpegEncodeSettings{quality, encoding});
        files.writeOutput(name, [&jpeg](const ByteSink& sink) { sink(jpeg); });
        return;
    }
    case OutputFormat::Webp:
    case OutputFormat::Avif:
    case OutputFormat::Jxl: {
        EncodeRequest request;
        // The case labels admit just these three formats, so what is neither WebP nor AVIF is JPEG
        // XL.
        request.format = format == OutputFormat::Webp   ? EncodeFormat::Webp
                         : format == OutputFormat::Avif ? EncodeFormat::Avif
                                                        : EncodeFormat::Jxl;
        request.quality = quality;
        Bytes file;
        encodePicture(picture, request, file);
        files.writeOutput(name, [&file](const ByteSink& sink) { sink(file); });
        return;
    }
    }
}

} // namespace vistrel::cli

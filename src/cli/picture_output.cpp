#include "cli/picture_output.h"

#include "cli/command.h"
#include "core/bmp_writer.h"
#include "core/encoder_settings.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/png_codec.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"

#include <QString>

#include <algorithm>

namespace vistrel::cli {

OutputFormat outputFormatOf(const std::string& name) {
    if (name == "-")
        return OutputFormat::Bmp;
    const QString text = QString::fromLocal8Bit(QByteArray::fromStdString(name));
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

void writePicture(FileArguments& files, const std::string& name, OutputFormat format, const Picture& picture) {
    if (picture.empty())
        throw Error("Cannot write an empty picture");
    switch (format) {
    case OutputFormat::Bmp:
        files.writeOutput(name, [&picture](const ByteSink& sink) { writeBmp(picture, sink); });
        return;
    case OutputFormat::Png:
        files.writeOutput(name, [&picture](const ByteSink& sink) { writePng(picture, sink); });
        return;
    case OutputFormat::Jpeg: {
        const SettingsStore settings;
        const int quality = std::clamp(settings.read(keys::q), 0, 100);
        const Bytes jpeg = encodeJpeg(picture, JpegEncodeSettings{quality, editorEncoding(settings)});
        files.writeOutput(name, [&jpeg](const ByteSink& sink) { sink(jpeg); });
        return;
    }
    case OutputFormat::Webp:
    case OutputFormat::Avif:
    case OutputFormat::Jxl: {
        const SettingsStore settings;
        EncodeRequest request;
        request.format = format == OutputFormat::Webp   ? EncodeFormat::Webp
                         : format == OutputFormat::Avif ? EncodeFormat::Avif
                                                        : EncodeFormat::Jxl;
        request.quality = std::clamp(settings.read(keys::q), 0, 100);
        Bytes file;
        encodePicture(picture, request, file);
        files.writeOutput(name, [&file](const ByteSink& sink) { sink(file); });
        return;
    }
    }
}

} // namespace vistrel::cli

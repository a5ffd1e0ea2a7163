#pragma once
// The picture file a subcommand writes: its format follows the output name's extension, so a
// name never holds data of another kind.
#include "cli/file_arguments.h"
#include "cli/desktop_settings.h"
#include "core/picture.h"

#include <CLI/App.hpp>

#include <string>

namespace vistrel::cli {

enum class OutputFormat { Bmp, Png, Jpeg, Webp, Avif, Jxl };

// ".bmp", ".png", ".jpg", ".jpeg", ".webp", ".avif" or ".jxl" (letter case aside); "-" (standard output)
// is BMP. Throws
// UsageError for any other name, so the command refuses it before it reads anything.
OutputFormat outputFormatOf(const std::string& name);

// The options of a subcommand that writes one picture: --quality for a JPEG, WebP, AVIF or JPEG XL
// output, and --settings, which takes the quality and the JPEG encoding (progressive, optimized,
// subsampling) from the desktop program's settings instead of the documented defaults
// (quality 74, progressive, 4:2:0). A --quality given wins over the settings.
class PictureOutputOptions {
public:
    void declare(CLI::App& app);
    int quality() const;
    const DesktopSettings& settings() const { return settings_; }

private:
    std::string quality_;
    DesktopSettings settings_;
};

// Writes the picture in the format: BMP and PNG as the exports write them, JPEG at the options'
// quality and encoding, WebP, AVIF and JPEG XL at that quality with their encoders' default effort.
// Throws Error.
void writePicture(FileArguments& files, const std::string& name, OutputFormat format, const Picture& picture,
                  const PictureOutputOptions& options);

} // namespace vistrel::cli

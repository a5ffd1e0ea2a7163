#pragma once
// The picture file a subcommand writes: its format follows the output name's extension, so a
// name never holds data of another kind.
#include "cli/file_arguments.h"
#include "core/picture.h"

#include <string>

namespace vistrel::cli {

enum class OutputFormat { Bmp, Png, Jpeg, Webp, Avif, Jxl };

// ".bmp", ".png", ".jpg", ".jpeg", ".webp", ".avif" or ".jxl" (letter case aside); "-" (standard output)
// is BMP. Throws
// UsageError for any other name, so the command refuses it before it reads anything.
OutputFormat outputFormatOf(const std::string& name);

// Writes the picture in the format: BMP and PNG as the exports write them, JPEG at the quality
// and progressive choice stored in the settings (the editor's own Save), WebP, AVIF and JPEG XL at that
// quality with their encoders' default effort. Throws Error.
void writePicture(FileArguments& files, const std::string& name, OutputFormat format, const Picture& picture);

} // namespace vistrel::cli

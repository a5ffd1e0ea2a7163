// vistrel-cli decode IN OUT: loads IN as the editor does (kind by content) and writes the 24-bit
// picture in the format OUT's extension names (an uncompressed BMP for ".bmp").
#include "command.h"
#include "photo_options.h"
#include "picture_output.h"

#include "core/picture_file.h"

#include <QFile>

namespace vistrel::cli {

namespace {

class DecodeCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to load: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content; - for standard input")->required();
        app.add_option("OUT", output_, "picture to write: .bmp, .png, .jpg, .webp, .avif or .jxl (the last four at --quality) by its extension; - for standard output (BMP)")->required();
        outputOptions_.declare(app);
    }

    void run(FileArguments& files) override {
        const OutputFormat format = outputFormatOf(output_);
        (void)outputOptions_.quality(); // a wrong --quality is refused before anything is read
        const Picture picture = loadInputPhoto(files.read(input_), QFile::decodeName(input_.c_str())).picture;
        writePicture(files, output_, format, picture, outputOptions_);
    }

private:
    PictureOutputOptions outputOptions_;
    std::string input_, output_;
};

} // namespace

std::unique_ptr<Command> makeDecodeCommand() {
    return std::make_unique<DecodeCommand>();
}

} // namespace vistrel::cli

// vistrel-cli resize W H IN OUT [--resample bilinear|sharp]: the editor's resampling resize of a
// loaded picture to W x H.
#include "command.h"
#include "photo_options.h"
#include "picture_output.h"

#include "core/jpeg_codec.h"
#include "core/photo_load.h"
#include "core/picture_file.h"

#include <QFile>
#include "imaging/sharp_resize.h"

namespace vistrel::cli {

namespace {

class ResizeCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("W", width_, "new width in pixels, at least 1")->required()->type_name("INT");
        app.add_option("H", height_, "new height in pixels, at least 1")->required()->type_name("INT");
        app.add_option("IN", input_, "picture to load: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content; - for standard input")->required();
        app.add_option("--resample", resample_,
                       "bilinear (default) or sharp (a Lanczos-3 filter: no false patterns from detail finer "
                       "than the new size)")
            ->type_name("bilinear|sharp");
        app.add_option("OUT", output_, "picture to write: .bmp, .png, .jpg, .webp, .avif or .jxl (the last four at --quality) by its extension; - for standard output (BMP)")->required();
        outputOptions_.declare(app);
    }

    void run(FileArguments& files) override {
        const OutputFormat format = outputFormatOf(output_);
        (void)outputOptions_.quality(); // a wrong --quality is refused before anything is read
        const int width = parseInt(width_, "width");
        const int height = parseInt(height_, "height");
        if (width < 1 || height < 1)
            throw UsageError("width and height must be at least 1");
        const std::optional<Resample> resample = parseResample(resample_);
        if (!resample)
            throw UsageError("resample must be bilinear or sharp, not \"" + resample_ + "\"");
        // A sharp reduction of a JPEG file starts from the library's DCT-scaled decode at the
        // smallest scale not below twice the target.
        LoadOptions options;
        if (*resample == Resample::Sharp)
            options.jpegScale = [width, height](int fullWidth, int fullHeight) {
                return jpegScaleFor(fullWidth, fullHeight, width, height);
            };
        Picture picture = loadInputPhoto(files.read(input_), QFile::decodeName(input_.c_str()), options).picture;
        resizeWith(picture, width, height, *resample);
        writePicture(files, output_, format, picture, outputOptions_);
    }

private:
    PictureOutputOptions outputOptions_;
    std::string width_, height_, input_, output_, resample_ = "bilinear";
};

} // namespace

std::unique_ptr<Command> makeResizeCommand() {
    return std::make_unique<ResizeCommand>();
}

} // namespace vistrel::cli

// vistrel-cli stamp IN OUT [--text T] [--position N] [--auto-colour]: the editor's copyright
// stamp on one file, with the font record of the program folder, at 96 dots per inch.
// The drawing itself runs in the text module (see stamp_drawing.h).
#include "command.h"
#include "photo_options.h"
#include "picture_output.h"
#include "stamp_drawing.h"
#include "text_module_loader.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/picture_file.h"

#include <QFile>
#include "core/settings_keys.h"
#include "imaging/font_record.h"
#include "imaging/stamp.h" // the positions only; drawing is the module's

namespace vistrel::cli {

namespace {

// The text module's drawing call.
DrawStampFunction loadTextModule() {
    return reinterpret_cast<DrawStampFunction>(textModuleSymbol(kDrawStampSymbol));
}

class StampCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to load: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content; - for standard input")->required();
        app.add_option("OUT", output_, "picture to write: .bmp, .png, .jpg, .webp, .avif or .jxl (the last four at --quality) by its extension; - for standard output (BMP)")->required();
        textOption_ =
            app.add_option("--text", text_,
                           "the text (default \"" + std::string(keys::kDefaultCopyrightText) + "\")")
                ->type_name("T");
        positionOption_ =
            app.add_option("--position", position_, "1 upper left (default), 2 lower left, other: no stamp")
                ->type_name("N");
        app.add_flag("--auto-colour", autoColour_,
                     "draw in the contrast colour of the corner instead of the font's");
        outputOptions_.declare(app);
    }

    void run(FileArguments& files) override {
        const OutputFormat format = outputFormatOf(output_);
        (void)outputOptions_.quality(); // a wrong --quality is refused before anything is read
        StampDrawing drawing;
        drawing.text =
            textOption_->count() > 0 ? textArgument(text_) : QString::fromUtf8(keys::kDefaultCopyrightText);
        drawing.position = positionOption_->count() == 0 ? kStampUpLeft : parseInt(position_, "position");
        drawing.autoColour = autoColour_;

        if (const QString notice = fontRecordNotice(paths::fontRecordPath()); !notice.isEmpty())
            printError(QStringLiteral("warning: ") + notice);
        Picture picture = loadInputPhoto(files.read(input_), QFile::decodeName(input_.c_str())).picture;
        drawing.picture = &picture;
        if (!loadTextModule()(drawing))
            throw Error(drawing.error);
        writePicture(files, output_, format, picture, outputOptions_);
    }

private:
    PictureOutputOptions outputOptions_;
    std::string input_, output_, text_, position_;
    bool autoColour_ = false;
    const CLI::Option* textOption_ = nullptr;
    const CLI::Option* positionOption_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeStampCommand() {
    return std::make_unique<StampCommand>();
}

} // namespace vistrel::cli

// vistrel-cli effect NAME [AMOUNT] IN OUT: one effect of the Effects menu on a loaded picture.
// Solarize and Posterize write their scratch result. AMOUNT is for effects that take one
// (0 up to the slider's maximum; the slider's start value when left out).
#include "command.h"
#include "photo_options.h"
#include "picture_output.h"

#include "core/picture_file.h"

#include <QFile>
#include "imaging/effect_table.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vistrel::cli {

namespace {

std::string effectNames() {
    std::string names;
    for (const EffectInfo& effect : effectTable()) {
        if (!names.empty())
            names += ' ';
        names += effect.cliName;
    }
    return names;
}

// The effects for `effect --help`: one line each, with the amount range and start value of
// those that take one.
std::string effectList() {
    std::size_t width = 0;
    for (const EffectInfo& effect : effectTable())
        width = std::max(width, std::strlen(effect.cliName));
    std::string list = "Effects (NAME, and AMOUNT range and default where it takes one):\n";
    for (const EffectInfo& effect : effectTable()) {
        std::string line = "  " + std::string(effect.cliName);
        if (effect.takesAmount()) {
            line.resize(2 + width + 2, ' ');
            line += "0-" + std::to_string(effect.amountMaximum) + ", default " +
                    std::to_string(effect.amountStart);
        }
        list += line + '\n';
    }
    return list;
}

class EffectCommand : public Command {
public:
    void declare(CLI::App& app) override {
        // Positionals fill from both ends, so AMOUNT is only taken when four are given.
        app.positionals_at_end();
        app.add_option("NAME", name_, "effect name (listed below)")->required();
        amountOption_ =
            app.add_option("AMOUNT", amount_, "amount for effects that take one")->type_name("INT");
        app.add_option("IN", input_, "picture to load: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content; - for standard input")->required();
        app.add_option("OUT", output_, "picture to write: .bmp, .png, .jpg, .webp, .avif or .jxl (the last four at --quality) by its extension; - for standard output (BMP)")->required();
        outputOptions_.declare(app);
        app.footer(effectList());
    }

    void run(FileArguments& files) override {
        const OutputFormat format = outputFormatOf(output_);
        (void)outputOptions_.quality(); // a wrong --quality is refused before anything is read
        const EffectInfo* effect = findEffectByCliName(name_);
        if (effect == nullptr)
            throw UsageError("unknown effect \"" + name_ + "\"; effects: " + effectNames());
        int amount = effect->amountStart;
        if (amountOption_->count() > 0) {
            if (!effect->takesAmount())
                throw UsageError("effect " + name_ + " takes no amount");
            amount = parseInt(amount_, "amount");
            if (amount < 0 || amount > effect->amountMaximum)
                throw UsageError("amount of " + name_ + " must be from 0 to " +
                                 std::to_string(effect->amountMaximum));
        }

        Picture picture = loadInputPhoto(files.read(input_), QFile::decodeName(input_.c_str())).picture;
        Picture scratch;
        applyEffect(effect->id, picture, amount, scratch);
        writePicture(files, output_, format, effect->kind == EffectKind::AmountIntoScratch ? scratch : picture, outputOptions_);
    }

private:
    PictureOutputOptions outputOptions_;
    std::string name_, amount_, input_, output_;
    const CLI::Option* amountOption_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeEffectCommand() {
    return std::make_unique<EffectCommand>();
}

} // namespace vistrel::cli

// vistrel-cli repack IN OUT [--effort N]: a JPEG file stored as JPEG XL without loss (its
// reconstruction data kept), or such a JPEG XL file turned back into the very JPEG bytes it was
// made from. Which way is decided by IN's content; OUT's extension must name the other format.
#include "command.h"

#include "core/codec_texts.h"
#include "core/encode_format.h"
#include "core/error.h"
#include "core/jxl_codec.h"
#include "core/picture_kind.h"

namespace vistrel::cli {

namespace {

class RepackCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "a JPEG file, or a JPEG XL file made from one; - for standard input")->required();
        app.add_option("OUT", output_, "the file to write: .jxl for a JPEG, .jpg or .jpeg for a JPEG XL file; - for "
                                       "standard output")
            ->required();
        app.add_option("--effort", effort_, "how hard the JPEG XL encoder works: 1 (fastest) .. 9 (smallest), 7 by default")
            ->type_name("N")
            ->check(CLI::Range(1, 9));
    }

    void run(FileArguments& files) override {
        const std::optional<EncodeFormat> named = output_ == "-" ? std::nullopt : encodeFormatOfName(output_);
        if (output_ != "-" && named != EncodeFormat::Jxl && named != EncodeFormat::Jpeg)
            throw UsageError("the output \"" + output_ + "\" must end in .jxl, .jpg or .jpeg");
        const Bytes source = files.read(input_);
        const PictureKind kind = sniffKind(source);
        Bytes result;
        if (kind == PictureKind::Jpeg) {
            if (named == EncodeFormat::Jpeg)
                throw UsageError("a JPEG file is repacked into a .jxl file");
            result = repackJpegAsJxl(source, effort_);
        } else if (kind == PictureKind::Jxl) {
            if (named == EncodeFormat::Jxl)
                throw UsageError("a JPEG XL file is unpacked into a .jpg or .jpeg file");
            result = unpackJpegFromJxl(source);
        } else {
            throw Error("repack takes a JPEG file or a JPEG XL file made from one");
        }
        files.writeOutput(output_, [&result](const ByteSink& sink) { sink(result); });
        // With the file on standard output the figures go to standard error.
        const auto print = output_ == "-" ? &printError : &printLine;
        print(QStringLiteral("input: %1").arg(qint64(source.size())));
        print(QStringLiteral("output: %1").arg(qint64(result.size())));
    }

private:
    std::string input_, output_;
    int effort_ = 7;
};

} // namespace

std::unique_ptr<Command> makeRepackCommand() {
    return std::make_unique<RepackCommand>();
}

} // namespace vistrel::cli

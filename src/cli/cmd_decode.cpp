// vistrel-cli decode IN OUT.bmp: loads IN as the editor does (kind by content) and writes the
// 24-bit picture as an uncompressed BMP.
#include "command.h"

#include "core/picture_file.h"

namespace vistrel::cli {

namespace {

class DecodeCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to load: JPEG, BMP or PNG, recognised by content")->required();
        app.add_option("OUT.bmp", output_, "BMP file to write")->required();
    }

    void run(FileArguments& files) override {
        const Picture picture = loadPicture(files.input(input_));
        writeBmpFile(files.output(output_), picture);
    }

private:
    std::string input_, output_;
};

} // namespace

std::unique_ptr<Command> makeDecodeCommand() {
    return std::make_unique<DecodeCommand>();
}

} // namespace vistrel::cli

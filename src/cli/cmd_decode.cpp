// vistrel-cli decode IN OUT.bmp: loads IN as the editor does (kind by content) and writes the
// 24-bit picture as an uncompressed BMP.
#include "command.h"
#include "photo_options.h"

#include "core/picture_file.h"

#include <QFile>

namespace vistrel::cli {

namespace {

class DecodeCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to load: JPEG, BMP or PNG, recognised by content")->required();
        app.add_option("OUT.bmp", output_, "BMP file to write")->required();
    }

    void run(FileArguments& files) override {
        const Picture picture = loadInputPhoto(files.input(input_), QFile::decodeName(input_.c_str())).picture;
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

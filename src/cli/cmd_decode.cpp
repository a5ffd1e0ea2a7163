// vistrel-cli decode IN OUT.bmp: loads IN as the editor does (kind by content) and writes the
// 24-bit picture as an uncompressed BMP.
#include "command_registry.h"

#include "core/picture_file.h"

namespace vistrel::cli {

namespace {
int runDecode(const QStringList& arguments) {
    if (arguments.size() != 2)
        throw UsageError("decode needs an input file and an output file");
    const Picture picture = loadPicture(arguments[0]);
    writeBmpFile(arguments[1], picture);
    return kExitOk;
}

CommandRegistration reg({"decode", "IN OUT.bmp", &runDecode});
} // namespace

} // namespace vistrel::cli

// vistrel-cli resize W H IN OUT.bmp: the editor's resampling resize of a loaded picture to W x H.
#include "command_registry.h"

#include "core/picture_file.h"
#include "imaging/resize.h"

namespace vistrel::cli {

namespace {

int runResize(const QStringList& arguments) {
    if (arguments.size() != 4)
        throw UsageError("resize needs a width, a height, an input file and an output file");
    const int width = parseInt(arguments[0], "width");
    const int height = parseInt(arguments[1], "height");
    if (width < 1 || height < 1)
        throw UsageError("width and height must be at least 1");
    Picture picture = loadPicture(arguments[2]);
    resizeTo(picture, width, height);
    writeBmpFile(arguments[3], picture);
    return kExitOk;
}

CommandRegistration reg({"resize", "W H IN OUT.bmp", &runResize});

} // namespace

} // namespace vistrel::cli

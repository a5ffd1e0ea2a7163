#include "decode_limit.h"

#include "core/error.h"

#include <string>

namespace vistrel {

void checkDecodeSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
    Picture::checkSize(width, height);
    if (width * height > maxPixels)
        throw Error("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (at most " + std::to_string(maxPixels) + " pixels here)");
}

} // namespace vistrel

// Feeds arbitrary bytes to the GIF decoder: any input must give a picture or vistrel::Error,
// never a crash, a hang or an unbounded allocation.
#include "core/error.h"
#include "core/gif_codec.h"

#include <cstddef>
#include <cstdint>

// Pictures up to one megapixel keep each run fast; larger claims are refused like real ones.
constexpr std::int64_t kFuzzMaxPixels = std::int64_t(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vistrel::DecodeLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    try {
        const vistrel::Picture picture = vistrel::decodeGif(vistrel::ByteView(data, size), limits);
        (void)picture;
    } catch (const vistrel::Error&) {
    }
    return 0;
}

// Feeds arbitrary bytes to the WebP decoder: any input must give a picture or vistrel::Error,
// never a crash, a hang or an unbounded allocation.
#include "core/error.h"
#include "fuzz_limits.h"
#include "core/webp_codec.h"

#include <cstddef>
#include <cstdint>


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vistrel::DecodeLimits limits = vistrel::fuzz::decodeLimits();
    vistrel::PhotoMetadata metadata;
    try {
        const vistrel::Picture picture = vistrel::decodeWebp(vistrel::ByteView(data, size), limits, &metadata);
        (void)picture;
    } catch (const vistrel::Error&) {
    }
    return 0;
}

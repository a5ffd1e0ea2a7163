// Feeds arbitrary bytes to the PNG decoder: any input must give a picture or vistrel::Error,
// never a crash, a hang or an unbounded allocation.
#include "core/error.h"
#include "fuzz_limits.h"
#include "core/png_codec.h"

#include <cstddef>
#include <cstdint>


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vistrel::Picture picture = vistrel::decodePng(vistrel::ByteView(data, size), vistrel::fuzz::decodeLimits());
        (void)picture;
    } catch (const vistrel::Error&) {
    }
    return 0;
}

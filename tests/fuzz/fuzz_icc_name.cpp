// Feeds arbitrary bytes as a colour profile to the name the EXIF information shows: any input
// must give a name or none, never a crash, a hang or an unbounded allocation.
#include "core/srgb_convert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)vistrel::colourProfileName(vistrel::ByteView(data, size));
    return 0;
}

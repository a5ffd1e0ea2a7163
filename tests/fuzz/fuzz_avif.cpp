// Feeds arbitrary bytes to the AVIF decoder, our reading of its size claims included: any input
// must give a picture or vistrel::Error, never a crash, a hang or an unbounded allocation.
#include "core/avif_codec.h"
#include "core/error.h"
#include "core/media_items.h"
#include "fuzz_limits.h"

#include <cstddef>
#include <cstdint>


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reading of the items (what data makes up the picture, how many tiles) runs before the
    // library is even opened.
    (void)vistrel::readPictureItems(vistrel::ByteView(data, size));
    const vistrel::DecodeLimits limits = vistrel::fuzz::decodeLimits();
    vistrel::PhotoMetadata metadata;
    int orientation = 1;
    try {
        const vistrel::Picture picture =
            vistrel::decodeAvif(vistrel::ByteView(data, size), limits, &metadata, &orientation);
        (void)picture;
    } catch (const vistrel::Error&) {
    }
    return 0;
}

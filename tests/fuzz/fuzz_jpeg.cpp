// Feeds arbitrary bytes to the JPEG decoder and to the reader of its metadata segments (EXIF,
// XMP, profile chunks, comments), which outputs then carry: any input must give a picture or
// vistrel::Error, never a crash, a hang or an unbounded allocation.
#include "core/error.h"
#include "core/jpeg_codec.h"

#include <cstddef>
#include <cstdint>

// Pictures up to one megapixel keep each run fast; larger claims are refused like real ones.
constexpr std::int64_t kFuzzMaxPixels = std::int64_t(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vistrel::Picture picture = vistrel::decodeJpeg(vistrel::ByteView(data, size), kFuzzMaxPixels);
        (void)picture;
    } catch (const vistrel::Error&) {
    }
    const vistrel::PhotoMetadata metadata = vistrel::readJpegMetadata(vistrel::ByteView(data, size));
    (void)vistrel::metadataForOutput(metadata, vistrel::MetaKeep::AllButGps, 100, 100);
    return 0;
}

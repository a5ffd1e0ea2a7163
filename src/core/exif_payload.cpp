#include "core/exif_payload.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

namespace {
bool startsWithTiffHeader(ByteView bytes) {
    return bytes.size() >= 8 && (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0);
}
} // namespace

Bytes tiffOfExifPayload(ByteView payload) {
    if (payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0)
        payload = payload.subspan(6);
    if (!startsWithTiffHeader(payload))
        return {};
    return Bytes(payload.begin(), payload.end());
}

} // namespace vistrel

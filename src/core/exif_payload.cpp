/*
 * Reduces EXIF payloads to their bare TIFF structure and wraps XMP packets for JPEG; an
 * unrecognised EXIF payload gives empty bytes, not an error.
 */
#include "core/exif_payload.h"

#include <algorithm>
#include <cstdint>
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

Bytes tiffOfOffsetExifBox(ByteView box) {
    if (box.size() < 4)
        return {};
    // Bytes 0 0 0 6 place the payload 6 bytes after this field, at box offset 10.
    const std::uint64_t offset = std::uint64_t(box[0]) << 24 | std::uint64_t(box[1]) << 16 | std::uint64_t(box[2]) << 8 | box[3];
    // The size check above keeps this subtraction from wrapping around.
    if (offset > box.size() - 4)
        return {};
    return tiffOfExifPayload(box.subspan(4 + std::size_t(offset)));
}

Bytes xmpApp1OfPacket(ByteView packet) {
    static constexpr char kNamespace[] = "http://ns.adobe.com/xap/1.0/"; // and its terminating zero
    // sizeof counts the terminating zero, which has to stand between the namespace and the packet.
    Bytes payload(kNamespace, kNamespace + sizeof kNamespace);
    payload.insert(payload.end(), packet.begin(), packet.end());
    return payload;
}

} // namespace vistrel

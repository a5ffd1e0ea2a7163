#pragma once
// The few places where libavif's interface differs between the releases this program builds
// with (0.11 and 1.x), each behind one helper so that the codec reads the same for both.
#include <avif/avif.h>

#include <cstdint>
#include <type_traits>

namespace vistrel {

// The mirror's axis (0: about the horizontal axis, top and bottom swap; 1: about the vertical
// axis). 0.11 names the member `mode`, 1.x `axis`, with the same values.
inline int avifMirrorAxis(const avifImageMirror& mirror) {
#if AVIF_VERSION_MAJOR >= 1
    return mirror.axis;
#else
    return mirror.mode;
#endif
}

inline void setAvifMirrorAxis(avifImageMirror& mirror, int axis) {
#if AVIF_VERSION_MAJOR >= 1
    mirror.axis = std::uint8_t(axis);
#else
    mirror.mode = std::uint8_t(axis);
#endif
}

// Calls one of the image's metadata setters (avifImageSetProfileICC, avifImageSetMetadataExif):
// 0.11's return nothing, 1.x's an avifResult (they copy the block and can run out of memory).
template <typename Setter, typename... Arguments>
avifResult setAvifMetadata(Setter setter, Arguments... arguments) {
    if constexpr (std::is_void_v<std::invoke_result_t<Setter, Arguments...>>) {
        setter(arguments...);
        return AVIF_RESULT_OK;
    } else {
        return setter(arguments...);
    }
}

} // namespace vistrel

#pragma once
// The places where libjxl's interface differs between the releases this program builds with
// (0.7 and 0.11), each behind one helper so that the codec reads the same for both.
#include <jxl/decode.h>

#include <type_traits>

namespace vistrel {

// Calls one of the decoder's colour-profile getters (JxlDecoderGetICCProfileSize,
// JxlDecoderGetColorAsICCProfile, JxlDecoderGetColorAsEncodedProfile). Up to 0.8 they take the
// pixel format the profile would apply to as their second argument (always none here); later
// releases dropped it.
template <typename Getter, typename... Arguments>
JxlDecoderStatus callJxlColourGetter(Getter getter, JxlDecoder* decoder, Arguments... arguments) {
    if constexpr (std::is_invocable_v<Getter, JxlDecoder*, const JxlPixelFormat*, Arguments...>)
        return getter(decoder, nullptr, arguments...);
    else
        return getter(decoder, arguments...);
}

} // namespace vistrel

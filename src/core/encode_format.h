#pragma once
// The output formats a picture is compressed to (JPEG, the program's own, lossy WebP, AVIF and
// JPEG XL) and the request one encode takes. The formats' names, extensions and codecs live in one table
// (format_registry.h); the functions below read it.
#include "core/bytes.h"
#include "core/photo_metadata.h"
#include "core/picture.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace vistrel {

// The number is the stored "fmt" setting and the chooser's index.
enum class EncodeFormat { Jpeg = 0, Webp = 1, Avif = 2, Jxl = 3 };

// "jpeg", "webp", "avif", "jxl".
const char* encodeFormatName(EncodeFormat format);
// The name as given on a command line (exactly one of the names above), or nothing.
std::optional<EncodeFormat> encodeFormatFromName(std::string_view name);
// The format a stored setting value (the EncodeFormat number) stands for; JPEG for any other.
EncodeFormat encodeFormatFromSetting(int value);

// ".jpg", ".webp", ".avif", ".jxl": the extension an output of the format is given.
const char* encodeFormatExtension(EncodeFormat format);
// The format a file name's extension (letter case aside) names: .jpg/.jpeg, .webp, .avif or .jxl;
// nothing for any other name.
std::optional<EncodeFormat> encodeFormatOfName(std::string_view fileName);

// How hard the WebP, AVIF and JPEG XL encoders work: slower settings give smaller files.
struct EncodeEffort {
    int webpMethod = 4; // 0..6
    int avifSpeed = 6;  // 0..10
    int threads = 0;    // the AV1 and JPEG XL encoders' threads; 0: one per usable processor
    int jxlEffort = 7;  // 1..9
};

struct EncodeRequest {
    EncodeFormat format = EncodeFormat::Jpeg;
    int quality = 74;         // 0..100
    bool progressive = false; // JPEG only
    const PhotoMetadata* metadata = nullptr; // JPEG writes every part; WebP, AVIF and JPEG XL
                                             // the ICC profile and the EXIF block
    EncodeEffort effort;
};

// Encodes the picture in the format into `out` (overwritten). Cancelled when cancel becomes
// true (for AVIF and JPEG XL only before and after the encoder runs); Error when the encoder refuses.
void encodePicture(const Picture& picture, const EncodeRequest& request, Bytes& out,
                   const std::atomic<bool>* cancel = nullptr);

// Decodes a file of the format (as encodePicture wrote it) at full size. Throws Error.
Picture decodeEncoded(EncodeFormat format, ByteView file, const std::atomic<bool>* cancel = nullptr);

} // namespace vistrel

/*
 * Translates between a format's enum value, name, stored number and file extension, and passes
 * encode and decode calls on to the codec of the chosen format. Both lookups by name or number
 * walk kEncodeFormats, so a new format has to be in that list as well as in the switches. JPEG is
 * the fallback wherever a value matches no other case, except in encodePicture, which then returns
 * with the output untouched.
 */
#include "core/encode_format.h"

#include "core/avif_codec.h"
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/webp_codec.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vistrel {

namespace {

// Compares backwards from the last character. The length test must come first, since std::equal
// reads as many characters of the text as the ending has. The casts matter because std::tolower is
// undefined for negative values, which bytes of non-ASCII names can be.
bool endsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

} // namespace

const char* encodeFormatName(EncodeFormat format) {
    switch (format) {
    case EncodeFormat::Webp:
        return "webp";
    case EncodeFormat::Avif:
        return "avif";
    case EncodeFormat::Jxl:
        return "jxl";
    case EncodeFormat::Jpeg:
        break;
    }
    return "jpeg";
}

std::optional<EncodeFormat> encodeFormatFromName(std::string_view name) {
    // Compares with the names encodeFormatName gives, so the two directions cannot drift apart;
    // "JPEG" in capitals finds nothing.
    for (EncodeFormat format : kEncodeFormats)
        if (name == encodeFormatName(format))
            return format;
    return std::nullopt;
}

EncodeFormat encodeFormatFromSetting(int value) {
    // The number is matched before it becomes a format, so a damaged setting such as -1 or 9 ends
    // as JPEG.
    for (EncodeFormat format : kEncodeFormats)
        if (value == int(format))
            return format;
    return EncodeFormat::Jpeg;
}

const char* encodeFormatExtension(EncodeFormat format) {
    switch (format) {
    case EncodeFormat::Webp:
        return ".webp";
    case EncodeFormat::Avif:
        return ".avif";
    case EncodeFormat::Jxl:
        return ".jxl";
    case EncodeFormat::Jpeg:
        break;
    }
    return ".jpg";
}

std::optional<EncodeFormat> encodeFormatOfName(std::string_view fileName) {
    // Only the end of the name counts: "a.jpg.webp" is WebP, and "A.JPEG" is JPEG.
    if (endsWithNoCase(fileName, ".jpg") || endsWithNoCase(fileName, ".jpeg"))
        return EncodeFormat::Jpeg;
    if (endsWithNoCase(fileName, ".webp"))
        return EncodeFormat::Webp;
    if (endsWithNoCase(fileName, ".avif"))
        return EncodeFormat::Avif;
    if (endsWithNoCase(fileName, ".jxl"))
        return EncodeFormat::Jxl;
    return std::nullopt;
}

void encodePicture(const Picture& picture, const EncodeRequest& request, Bytes& out,
                   const std::atomic<bool>* cancel) {
    switch (request.format) {
    case EncodeFormat::Jpeg:
        // The settings here and below are filled by position, so their order must follow the
        // members of each codec's structure.
        encodeJpeg(picture, JpegEncodeSettings{request.quality, request.progressive, request.metadata}, out, cancel);
        return;
    case EncodeFormat::Webp:
        encodeWebp(picture, WebpEncodeSettings{request.quality, request.effort.webpMethod, request.metadata}, out,
                   cancel);
        return;
    case EncodeFormat::Avif:
        encodeAvif(picture,
                   AvifEncodeSettings{request.quality, request.effort.avifSpeed, request.metadata, request.effort.threads},
                   out, cancel);
        return;
    case EncodeFormat::Jxl:
        encodeJxl(picture,
                  JxlEncodeSettings{request.quality, request.effort.jxlEffort, false, request.metadata,
                                    request.effort.threads},
                  out, cancel);
        return;
    }
}

// The cancel flag reaches the JPEG and JPEG XL decoders only; a WebP or AVIF decode is not given
// it.
Picture decodeEncoded(EncodeFormat format, ByteView file, const std::atomic<bool>* cancel) {
    switch (format) {
    case EncodeFormat::Webp:
        return decodeWebp(file);
    case EncodeFormat::Avif:
        return decodeAvif(file);
    case EncodeFormat::Jxl:
        return decodeJxl(file, {}, nullptr, cancel);
    case EncodeFormat::Jpeg:
        break;
    }
    // The JPEG decoder fills a picture handed to it instead of returning one.
    Picture picture;
    decodeJpeg(file, picture, cancel);
    return picture;
}

} // namespace vistrel

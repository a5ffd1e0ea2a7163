/*
 * Two constant tables drive everything here: kOutputs describes the formats that can be written
 * and kInputs the kinds that can be opened. Small adapters give each codec the same signature, so
 * encodePicture and decodeEncoded only look up an entry and call through its function pointers.
 * The lookups, filters, patterns and name lists walk the tables in order, which makes the order of
 * the entries visible to users. Nothing is modified after start-up, so references and spans into
 * the tables stay valid for the whole run.
 */
#include "core/format_registry.h"

#include "core/avif_codec.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/webp_codec.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vistrel {

namespace {

// Of the adapters, this one alone passes on request.progressive; the effort settings have no
// counterpart here.
void encodeAsJpeg(const Picture& picture, const EncodeRequest& request, Bytes& out, const std::atomic<bool>* cancel) {
    encodeJpeg(picture, JpegEncodeSettings{request.quality, request.progressive, request.metadata}, out, cancel);
}

Picture decodeAsJpeg(ByteView file, const std::atomic<bool>* cancel) {
    Picture picture;
    decodeJpeg(file, picture, cancel);
    return picture;
}

void encodeAsWebp(const Picture& picture, const EncodeRequest& request, Bytes& out, const std::atomic<bool>* cancel) {
    encodeWebp(picture, WebpEncodeSettings{request.quality, request.effort.webpMethod, request.metadata}, out, cancel);
}

// The flag is left unnamed because decodeWebp is not given one: a decode that has begun runs to
// its end, and callers test for cancellation around it.
Picture decodeAsWebp(ByteView file, const std::atomic<bool>*) { return decodeWebp(file); }

void encodeAsAvif(const Picture& picture, const EncodeRequest& request, Bytes& out, const std::atomic<bool>* cancel) {
    encodeAvif(picture,
               AvifEncodeSettings{request.quality, request.effort.avifSpeed, request.metadata, request.effort.threads},
               out, cancel);
}

Picture decodeAsAvif(ByteView file, const std::atomic<bool>*) { return decodeAvif(file); }

void encodeAsJxl(const Picture& picture, const EncodeRequest& request, Bytes& out, const std::atomic<bool>* cancel) {
    encodeJxl(picture,
              JxlEncodeSettings{request.quality, request.effort.jxlEffort, false, request.metadata, request.effort.threads},
              out, cancel);
}

Picture decodeAsJxl(ByteView file, const std::atomic<bool>* cancel) { return decodeJxl(file, {}, nullptr, cancel); }

// The four flags stand in the order of MetadataCarried: ICC profile, Exif, XMP, comments.
constexpr MetadataCarried kEveryPart{true, true, true, true};
constexpr MetadataCarried kProfileAndExif{true, true, false, false};

// JPEG has to stay first, since outputFormatInfo falls back to entry 0. Each entry is filled by
// position, so a field added to OutputFormatInfo shifts every value after it.
const OutputFormatInfo kOutputs[] = {
    {EncodeFormat::Jpeg, "jpeg", "JPEG", ".jpg", ".jpeg", "image/jpeg", PictureKind::Jpeg, kEveryPart, true,
     "libjpeg's quality scale (jpeg_set_quality): 0..100, 0 encodes as 1", &encodeAsJpeg, &decodeAsJpeg},
    {EncodeFormat::Webp, "webp", "WebP", ".webp", nullptr, "image/webp", PictureKind::Webp, kProfileAndExif, false,
     "libwebp's lossy quality factor 0..100, as given", &encodeAsWebp, &decodeAsWebp},
    {EncodeFormat::Avif, "avif", "AVIF", ".avif", nullptr, "image/avif", PictureKind::Avif, kProfileAndExif, false,
     "the AV1 quantizer 63 (quality 0) .. 0 (quality 100), linearly, rounded", &encodeAsAvif, &decodeAsAvif},
    {EncodeFormat::Jxl, "jxl", "JPEG XL", ".jxl", nullptr, "image/jxl", PictureKind::Jxl, kProfileAndExif, false,
     "libjxl's distance: 0.1 + (100 - q) x 0.09 from quality 30 up (1.0 at 90), "
     "6.4 + 2.5^((30 - q) / 5) / 6.25 below, at most 25",
     &encodeAsJxl, &decodeAsJxl},
};

// The entries of kInputs hold spans over these arrays, not copies, so the arrays need static
// storage. Extensions are written in lower case with their dot.
constexpr const char* kJpegExtensions[] = {".jpg", ".jpeg"};
constexpr const char* kBmpExtensions[] = {".bmp"};
constexpr const char* kPngExtensions[] = {".png"};
constexpr const char* kWebpExtensions[] = {".webp"};
constexpr const char* kAvifExtensions[] = {".avif"};
constexpr const char* kHeifExtensions[] = {".heic", ".heif"};
constexpr const char* kJxlExtensions[] = {".jxl"};
constexpr const char* kTiffExtensions[] = {".tif", ".tiff"};
constexpr const char* kGifExtensions[] = {".gif"};

// Entries that leave out the last field get otherKind = Unrecognised. TIFF uses it because its two
// byte orders are separate kinds that share one entry.
const InputFormatInfo kInputs[] = {
    {PictureKind::Jpeg, "JPG", kJpegExtensions, "image/jpeg"},
    {PictureKind::Bmp, "BMP", kBmpExtensions, "image/bmp"},
    {PictureKind::Png, "PNG", kPngExtensions, "image/png"},
    {PictureKind::Webp, "WEBP", kWebpExtensions, "image/webp"},
    {PictureKind::Avif, "AVIF", kAvifExtensions, "image/avif"},
    {PictureKind::Heif, "HEIC", kHeifExtensions, "image/heic;image/heif"},
    {PictureKind::Jxl, "JXL", kJxlExtensions, "image/jxl"},
    {PictureKind::TiffLittleEndian, "TIFF", kTiffExtensions, "image/tiff", PictureKind::TiffBigEndian},
    {PictureKind::Gif, "GIF", kGifExtensions, "image/gif"},
};

// Compares backwards from the last character, so "PHOTO.JPG" ends in ".jpg". The length test must
// come first, because std::equal reads as many characters of text as ending has. The casts keep
// bytes above 127, as in UTF-8 names, from reaching tolower as negative values, which is
// undefined.
bool endsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

} // namespace

std::span<const OutputFormatInfo> outputFormats() { return kOutputs; }

const OutputFormatInfo& outputFormatInfo(EncodeFormat format) {
    for (const OutputFormatInfo& info : kOutputs)
        if (info.format == format)
            return info;
    // A value without an entry is treated as JPEG, so callers get a usable reference in every
    // case.
    return kOutputs[0];
}

std::span<const InputFormatInfo> inputFormats() { return kInputs; }

const InputFormatInfo* inputFormatInfo(PictureKind kind) {
    // Without this test Unrecognised would equal the default otherKind of the first entry, and an
    // unknown file would be reported as JPEG.
    if (kind == PictureKind::Unrecognised)
        return nullptr;
    for (const InputFormatInfo& info : kInputs)
        if (info.kind == kind || info.otherKind == kind)
            return &info;
    return nullptr;
}

bool hasPictureExtension(std::string_view fileName) {
    for (const InputFormatInfo& info : kInputs)
        for (const char* extension : info.extensions)
            if (endsWithNoCase(fileName, extension))
                return true;
    return false;
}

std::string pictureFilePatterns() {
    std::string patterns;
    for (const InputFormatInfo& info : kInputs)
        for (const char* extension : info.extensions) {
            // The separator goes before each pattern but the first, so the list has no trailing
            // semicolon: "*.jpg;*.jpeg;*.bmp" and so on.
            if (!patterns.empty())
                patterns += ';';
            patterns += '*';
            patterns += extension;
        }
    return patterns;
}

std::string openFilterText() {
    std::string labels;
    for (const InputFormatInfo& info : kInputs) {
        if (!labels.empty())
            labels += " / ";
        labels += info.label;
    }
    // The bar divides the text shown to the user from the patterns that do the filtering.
    return labels + '|' + pictureFilePatterns();
}

// Unlike the file patterns, every type is followed by a semicolon, the last one too. The HEIF
// entry already holds two types joined by one, so it needs no special case.
std::string pictureMimeTypes() {
    std::string types;
    for (const InputFormatInfo& info : kInputs) {
        types += info.mimeType;
        types += ';';
    }
    return types;
}

std::string outputFormatNames(const char* lastSeparator) {
    std::string names;
    const std::size_t count = std::size(kOutputs);
    for (std::size_t i = 0; i < count; ++i) {
        // With four entries and the default separator the result is "jpeg, webp, avif or jxl": i =
        // 1 and 2 put a comma before the name, i = 3 the last separator.
        if (i > 0)
            names += i + 1 == count ? lastSeparator : ", ";
        names += kOutputs[i].name;
    }
    return names;
}

// The names of encode_format.h, read off the table.

const char* encodeFormatName(EncodeFormat format) { return outputFormatInfo(format).name; }

// The match is exact, letter case included: "jpeg" is found, "JPEG" is not.
std::optional<EncodeFormat> encodeFormatFromName(std::string_view name) {
    for (const OutputFormatInfo& info : kOutputs)
        if (name == info.name)
            return info.format;
    return std::nullopt;
}

// The number is compared with the known formats rather than cast, so a stored value that matches
// none of them, such as 99, becomes JPEG instead of an invalid enum value.
EncodeFormat encodeFormatFromSetting(int value) {
    for (const OutputFormatInfo& info : kOutputs)
        if (int(info.format) == value)
            return info.format;
    return EncodeFormat::Jpeg;
}

const char* encodeFormatExtension(EncodeFormat format) { return outputFormatInfo(format).extension; }

// Letter case is ignored here. otherExtension is tested for null first, since only JPEG has one.
std::optional<EncodeFormat> encodeFormatOfName(std::string_view fileName) {
    for (const OutputFormatInfo& info : kOutputs)
        if (endsWithNoCase(fileName, info.extension) ||
            (info.otherExtension && endsWithNoCase(fileName, info.otherExtension)))
            return info.format;
    return std::nullopt;
}

void encodePicture(const Picture& picture, const EncodeRequest& request, Bytes& out,
                   const std::atomic<bool>* cancel) {
    // The adapters don't look at request.format again; this lookup alone decides which encoder
    // runs.
    outputFormatInfo(request.format).encode(picture, request, out, cancel);
}

Picture decodeEncoded(EncodeFormat format, ByteView file, const std::atomic<bool>* cancel) {
    return outputFormatInfo(format).decode(file, cancel);
}

} // namespace vistrel

#pragma once
// Every picture format the program reads or writes, in one table: names, file name extensions,
// the kind the sniffer gives its files, the codec, and what metadata its files carry. The format
// chooser, the dialogs' filters, the folder search, the command line's --format, "best format"
// and the graph's curves are all made from it, so adding a format is one entry here plus its
// codec. Standard library only.
#include "core/bytes.h"
#include "core/encode_format.h"
#include "core/picture.h"
#include "core/picture_kind.h"

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vistrel {

// Which parts of a photo's metadata a format's files hold (see photo_metadata.h).
struct MetadataCarried {
    bool icc = false;
    bool exif = false;
    bool xmp = false;
    bool comments = false;
};

// A format the program compresses to.
struct OutputFormatInfo {
    EncodeFormat format;
    const char* name;      // "jpeg": command lines, JSON, the graph's result files
    const char* label;     // "JPEG": the format chooser and the graph's legend
    const char* extension; // ".jpg": what an output of the format is named with
    const char* otherExtension; // another extension that names the format (".jpeg"), or nullptr
    const char* mimeType;
    PictureKind kind;      // what sniffKind says of its files
    MetadataCarried carries;
    // Each 8x8 block of the file decodes from its own coefficients, so a region of the picture
    // can be encoded alone and still give the pixels of the whole file there (JPEG).
    bool independentBlocks;
    // How the quality 0..100 reaches the encoder, for the documentation and --help.
    const char* qualityMapping;
    // Encodes as encodePicture does for this format; the request's format is this one.
    void (*encode)(const Picture& picture, const EncodeRequest& request, Bytes& out, const std::atomic<bool>* cancel);
    // Decodes a file the encoder wrote, at full size. Throws Error.
    Picture (*decode)(ByteView file, const std::atomic<bool>* cancel);
};

// A kind of file the program opens.
struct InputFormatInfo {
    PictureKind kind;
    const char* label;                 // "JPG": the open dialogs' filter
    std::span<const char* const> extensions; // ".jpg", ".jpeg": the folder search and the dialogs
    const char* mimeType;              // for the desktop entry ("image/heic;image/heif" for two)
    // A second kind the sniffer gives files of the format (big-endian TIFF), or Unrecognised.
    PictureKind otherKind = PictureKind::Unrecognised;
};

// The output formats, in the chooser's order (the index is the stored "fmt" setting).
std::span<const OutputFormatInfo> outputFormats();
const OutputFormatInfo& outputFormatInfo(EncodeFormat format);

// The kinds the program decodes, in the order the dialogs list them.
std::span<const InputFormatInfo> inputFormats();
// The entry of a kind, or nullptr for a kind the program does not decode.
const InputFormatInfo* inputFormatInfo(PictureKind kind);

// Whether a file name ends (letter case aside) in an extension of a kind the program opens.
bool hasPictureExtension(std::string_view fileName);
// "*.jpg;*.jpeg;*.bmp;...": the patterns of every extension the program opens.
std::string pictureFilePatterns();
// "JPG / BMP / PNG / WEBP / AVIF|*.jpg;*.jpeg;...": the open dialogs' filter.
std::string openFilterText();
// "image/jpeg;image/png;...;": the MIME types of the kinds the program opens.
std::string pictureMimeTypes();
// "jpeg, webp, avif": the output formats' names for messages and help texts.
std::string outputFormatNames(const char* lastSeparator = " or ");

} // namespace vistrel

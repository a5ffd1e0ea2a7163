#pragma once
// The file name endings of the picture files the program reads, and their MIME types: the one
// list the folder search, the open dialogs' filters and the desktop entry are made from. What a
// file is, is still decided by its content (picture_kind.h); the endings only choose which files
// a search or a dialog offers.
namespace vistrel {

// In the order a folder search looks for them: the classic kinds first, as they always were.
inline constexpr const char* kInputExtensions[] = {".jpg",  ".png",  ".bmp", ".jpeg", ".webp", ".avif",
                                                   ".heic", ".heif", ".jxl", ".tif",  ".tiff", ".gif"};

// The MIME types of those files, as a desktop entry lists them ("image/jpeg;image/png;...;").
inline constexpr char kInputMimeTypes[] =
    "image/jpeg;image/png;image/bmp;image/webp;image/avif;image/heic;image/heif;image/jxl;image/tiff;image/gif;";

// The patterns of an open dialog's filter ("*.jpg;*.jpeg;..."), in the order a user reads them.
inline constexpr char kInputPatterns[] =
    "*.jpg;*.jpeg;*.bmp;*.png;*.webp;*.avif;*.heic;*.heif;*.jxl;*.tif;*.tiff;*.gif";

} // namespace vistrel

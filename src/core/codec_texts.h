#pragma once
// The fixed texts of the codecs' errors.

namespace vistrel::codec_texts {

// Starts every error libavif reports: "AVIF error: <the library's reason> (<its detail>)".
inline constexpr char kAvifErrorPrefix[] = "AVIF error: ";
// Reading or writing an AVIF file when libavif cannot be opened: the prefix, this text, the
// library's soname, kAvifLibraryMissingEnd, then the dynamic loader's reason.
inline constexpr char kAvifLibraryMissing[] = "AVIF files cannot be read or written without the library ";
inline constexpr char kAvifLibraryMissingEnd[] = ", which cannot be loaded: ";
// The reason when the library opened lacks a function, before the function's name.
inline constexpr char kAvifLibraryLacks[] = "it has no function ";

// The same for the other libraries opened on first use (heif_library.h, jxl_library.h): the
// format's prefix, "<format> files cannot be read or written without the library ", the
// soname, kLibraryMissingEnd (as AVIF's) and the loader's reason.
inline constexpr char kHeifErrorPrefix[] = "HEIF error: ";
inline constexpr char kJxlErrorPrefix[] = "JPEG XL error: ";
inline constexpr char kTiffErrorPrefix[] = "TIFF error: ";
inline constexpr char kGifErrorPrefix[] = "GIF error: ";
inline constexpr char kHeifLibraryMissing[] = "HEIF files cannot be read without the library ";
inline constexpr char kJxlLibraryMissing[] = "JPEG XL files cannot be read or written without the library ";
// A CMYK TIFF file without a colour profile: its inks cannot be turned into screen colours
// faithfully, so it is refused rather than shown in guessed colours.
inline constexpr char kTiffCmykWithoutProfile[] =
    "TIFF error: the picture is CMYK and carries no colour profile to convert it with";
// Lossless repacking of a JPEG XL file that holds no JPEG reconstruction data.
inline constexpr char kJxlNoJpegInside[] =
    "JPEG XL error: the file holds no reconstruction data of a JPEG file";

} // namespace vistrel::codec_texts

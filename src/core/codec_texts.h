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

} // namespace vistrel::codec_texts

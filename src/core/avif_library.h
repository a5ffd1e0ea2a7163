#pragma once
// libavif, opened on the first AVIF read or write rather than linked: libavif brings the AV1
// codecs and their helpers (some twenty-five libraries), which a process that never meets an
// AVIF file should not map and relocate at start. The library's own header gives the types and
// the prototypes, so a changed signature breaks the build, not the run.
#include <avif/avif.h>

#include <string>

namespace vistrel {

// The libavif functions this program calls, each member named and typed as the function.
#define VISTREL_AVIF_FUNCTIONS(F)                                                                            \
    F(avifResultToString)                                                                                    \
    F(avifImageCreate)                                                                                       \
    F(avifImageDestroy)                                                                                      \
    F(avifImageRGBToYUV)                                                                                     \
    F(avifImageYUVToRGB)                                                                                     \
    F(avifImageSetProfileICC)                                                                                \
    F(avifImageSetMetadataExif)                                                                              \
    F(avifRGBImageSetDefaults)                                                                               \
    F(avifRWDataFree)                                                                                        \
    F(avifEncoderCreate)                                                                                     \
    F(avifEncoderDestroy)                                                                                    \
    F(avifEncoderWrite)                                                                                      \
    F(avifDecoderCreate)                                                                                     \
    F(avifDecoderDestroy)                                                                                    \
    F(avifDecoderSetIOMemory)                                                                                \
    F(avifDecoderParse)                                                                                      \
    F(avifDecoderNextImage)                                                                                  \
    F(avifCropRectConvertCleanApertureBox)

struct AvifLibrary {
#define VISTREL_AVIF_MEMBER(name) decltype(&::name) name = nullptr;
    VISTREL_AVIF_FUNCTIONS(VISTREL_AVIF_MEMBER)
#undef VISTREL_AVIF_MEMBER
};

// The table of the library opened by its soname (avif_library_name.h), opened and filled on the
// first call, once for the process, whichever threads call at once. Throws Error naming the
// library (codec_texts.h) when it cannot be opened or lacks one of the functions; every later
// call throws the same.
const AvifLibrary& avifLibrary();

// What the first call does, for a library of any name: opens it (RTLD_NOW, RTLD_LOCAL) and
// fills `table`. Returns an empty text on success, the error message otherwise; the handle of
// a library opened is kept for the process.
std::string openAvifLibrary(const char* soname, AvifLibrary& table);

} // namespace vistrel

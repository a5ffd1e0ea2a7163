/*
 * Names the libjxl and libjxl_threads functions in two list macros and builds a table of function
 * pointers from them. A list takes a macro F and applies it to each name: the struct below passes
 * one that declares a pointer member, and jxlLibrary() passes one that fills the member of the
 * same name from an opened library. Calls made through the returned table leave no symbol for the
 * linker to bind. Adding a function takes one more line, in the list of the library that exports
 * it.
 */
#pragma once
// libjxl and its thread pool opened on the first JPEG XL read or write rather than linked, as
// libavif is: a JPEG probe never maps them. The library's own headers give the types and
// prototypes, so a changed signature breaks the build, not the run.
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

namespace vistrel {

// These names are looked up in the handle of libjxl itself. A name has to match the C symbol
// exactly, since the same token gives the member's name, its type and the name handed to the
// resolver. Entries stand without separators, so F has to bring its own semicolon where the
// expansion needs one. Each line but the last needs its backslash, or the macro ends early.
#define VISTREL_JXL_FUNCTIONS(F)                                                                             \
    F(JxlDecoderCreate)                                                                                      \
    F(JxlDecoderDestroy)                                                                                     \
    F(JxlDecoderSubscribeEvents)                                                                             \
    F(JxlDecoderSetParallelRunner)                                                                           \
    F(JxlDecoderSetInput)                                                                                    \
    F(JxlDecoderCloseInput)                                                                                  \
    F(JxlDecoderProcessInput)                                                                                \
    F(JxlDecoderGetBasicInfo)                                                                                \
    F(JxlDecoderImageOutBufferSize)                                                                          \
    F(JxlDecoderSetImageOutBuffer)                                                                           \
    F(JxlDecoderGetICCProfileSize)                                                                           \
    F(JxlDecoderGetColorAsICCProfile)                                                                        \
    F(JxlDecoderGetColorAsEncodedProfile)                                                                    \
    F(JxlDecoderSetPreferredColorProfile)                                                                    \
    F(JxlDecoderSetDecompressBoxes)                                                                          \
    F(JxlDecoderGetBoxType)                                                                                  \
    F(JxlDecoderGetBoxSizeRaw)                                                                               \
    F(JxlDecoderSetBoxBuffer)                                                                                \
    F(JxlDecoderReleaseBoxBuffer)                                                                            \
    F(JxlDecoderSetJPEGBuffer)                                                                               \
    F(JxlDecoderReleaseJPEGBuffer)                                                                           \
    F(JxlEncoderCreate)                                                                                      \
    F(JxlEncoderDestroy)                                                                                     \
    F(JxlEncoderSetParallelRunner)                                                                           \
    F(JxlEncoderFrameSettingsCreate)                                                                         \
    F(JxlEncoderFrameSettingsSetOption)                                                                      \
    F(JxlEncoderSetFrameDistance)                                                                            \
    F(JxlEncoderSetFrameLossless)                                                                            \
    F(JxlEncoderInitBasicInfo)                                                                               \
    F(JxlEncoderSetBasicInfo)                                                                                \
    F(JxlEncoderSetColorEncoding)                                                                            \
    F(JxlColorEncodingSetToSRGB)                                                                             \
    F(JxlEncoderSetICCProfile)                                                                               \
    F(JxlEncoderUseContainer)                                                                                \
    F(JxlEncoderUseBoxes)                                                                                    \
    F(JxlEncoderAddBox)                                                                                      \
    F(JxlEncoderCloseBoxes)                                                                                  \
    F(JxlEncoderStoreJPEGMetadata)                                                                           \
    F(JxlEncoderAddJPEGFrame)                                                                                \
    F(JxlEncoderAddImageFrame)                                                                               \
    F(JxlEncoderCloseInput)                                                                                  \
    F(JxlEncoderProcessOutput)

// Kept apart from the list above because these functions come from a second shared library, opened
// after the first and with its own handle. A name put in the wrong list would still compile, but
// would be looked up through the other library's handle.
#define VISTREL_JXL_THREADS_FUNCTIONS(F)                                                                     \
    F(JxlThreadParallelRunner)                                                                               \
    F(JxlThreadParallelRunnerCreate)                                                                         \
    F(JxlThreadParallelRunnerDestroy)

// Holds plain function pointers, null until jxlLibrary() fills them. The filled table is handed
// out as const and only after both libraries have opened without error, so code that holds the
// reference need not test a member before calling it.
struct JxlLibrary {
// The leading :: makes decltype look at the global prototype and not at the member being declared,
// which has the same name. decltype does not evaluate its operand, so taking the address here does
// not make the program need the symbol at link time. JxlDecoderCreate, for example, becomes a
// member of that name whose type is a pointer to that function.
#define VISTREL_JXL_MEMBER(name) decltype(&::name) name = nullptr;
    VISTREL_JXL_FUNCTIONS(VISTREL_JXL_MEMBER)
    VISTREL_JXL_THREADS_FUNCTIONS(VISTREL_JXL_MEMBER)
#undef VISTREL_JXL_MEMBER
};

// The table of libjxl and libjxl_threads, opened and filled on the first call, once for the
// process. Throws Error naming the library when either cannot be opened or lacks a function;
// every later call throws the same.
const JxlLibrary& jxlLibrary();

} // namespace vistrel

#pragma once
// libheif (with libde265 for HEVC) opened on the first HEIF file rather than linked, as libavif
// is: a process that never meets a HEIF file maps neither. The library's own header gives the
// types and prototypes, so a changed signature breaks the build, not the run.
#include <libheif/heif.h>

namespace vistrel {

#define VISTREL_HEIF_FUNCTIONS(F)                                                                            \
    F(heif_init)                                                                                             \
    F(heif_context_alloc)                                                                                    \
    F(heif_context_free)                                                                                     \
    F(heif_context_read_from_memory_without_copy)                                                            \
    F(heif_context_set_maximum_image_size_limit)                                                             \
    F(heif_context_get_primary_image_handle)                                                                 \
    F(heif_image_handle_release)                                                                             \
    F(heif_image_handle_get_width)                                                                           \
    F(heif_image_handle_get_height)                                                                          \
    F(heif_image_handle_get_ispe_width)                                                                      \
    F(heif_image_handle_get_ispe_height)                                                                     \
    F(heif_image_handle_has_alpha_channel)                                                                   \
    F(heif_image_handle_get_luma_bits_per_pixel)                                                             \
    F(heif_image_handle_get_color_profile_type)                                                              \
    F(heif_image_handle_get_raw_color_profile_size)                                                          \
    F(heif_image_handle_get_raw_color_profile)                                                               \
    F(heif_image_handle_get_nclx_color_profile)                                                              \
    F(heif_nclx_color_profile_free)                                                                          \
    F(heif_image_handle_get_number_of_metadata_blocks)                                                       \
    F(heif_image_handle_get_list_of_metadata_block_IDs)                                                      \
    F(heif_image_handle_get_metadata_type)                                                                   \
    F(heif_image_handle_get_metadata_content_type)                                                           \
    F(heif_image_handle_get_metadata_size)                                                                   \
    F(heif_image_handle_get_metadata)                                                                        \
    F(heif_decoding_options_alloc)                                                                           \
    F(heif_decoding_options_free)                                                                            \
    F(heif_decode_image)                                                                                     \
    F(heif_image_release)                                                                                    \
    F(heif_image_get_width)                                                                                  \
    F(heif_image_get_height)                                                                                 \
    F(heif_image_get_plane_readonly)                                                                         \
    F(heif_image_get_color_profile_type)                                                                     \
    F(heif_image_get_nclx_color_profile)

struct HeifLibrary {
#define VISTREL_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    VISTREL_HEIF_FUNCTIONS(VISTREL_HEIF_MEMBER)
#undef VISTREL_HEIF_MEMBER
};

// The table of libheif, opened, filled and initialised on the first call, once for the process.
// Throws Error naming the library when it cannot be opened or lacks a function; every later
// call throws the same.
const HeifLibrary& heifLibrary();

} // namespace vistrel

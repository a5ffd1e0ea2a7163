# Libraries opened at run time on first use rather than linked (core/heif_library.h,
# core/jxl_library.h), like libavif: a process that never meets such a file maps none of them.
#
# vistrel_opened_library(<VAR> <pkg-config module> <file name start>) finds the module, and sets
# <VAR>_SONAME to the shared library's own DT_SONAME (the name the program opens it by) and
# <VAR>_INCLUDE_DIRS / <VAR>_CFLAGS to what its headers need. The Debian package that holds the
# library is appended to the global property VISTREL_OPENED_DEB_DEPENDS, since the automatic
# dependencies of the packages see only linked libraries.
find_package(PkgConfig REQUIRED)
find_program(VISTREL_READELF NAMES ${CMAKE_READELF} readelf REQUIRED)
find_program(VISTREL_DPKG_QUERY dpkg-query)

function(vistrel_opened_library var module file_start)
  pkg_check_modules(${var} REQUIRED ${module})
  set(library_file "")
  foreach(folder IN LISTS ${var}_LIBRARY_DIRS)
    if(EXISTS "${folder}/${file_start}.so")
      set(library_file "${folder}/${file_start}.so")
    endif()
  endforeach()
  if(NOT library_file)
    find_library(${var}_FILE NAMES ${file_start}.so ${file_start} NO_CACHE)
    set(library_file "${${var}_FILE}")
  endif()
  if(NOT library_file)
    message(FATAL_ERROR "${module}: no shared library ${file_start}.so found")
  endif()
  execute_process(COMMAND ${VISTREL_READELF} -d "${library_file}" OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "${module}: no soname in ${library_file}")
  endif()
  set(soname "${CMAKE_MATCH_1}")
  set(${var}_SONAME "${soname}" PARENT_SCOPE)
  set(${var}_INCLUDE_DIRS "${${var}_INCLUDE_DIRS}" PARENT_SCOPE)
  set(${var}_CFLAGS_OTHER "${${var}_CFLAGS_OTHER}" PARENT_SCOPE)
  if(VISTREL_DPKG_QUERY)
    get_filename_component(folder "${library_file}" DIRECTORY)
    execute_process(COMMAND ${VISTREL_DPKG_QUERY} -S "${folder}/${soname}"
                    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owner MATCHES "^([^:,]+)(:[^:,]+)?: ")
      set_property(GLOBAL APPEND PROPERTY VISTREL_OPENED_DEB_DEPENDS "${CMAKE_MATCH_1}")
    endif()
  endif()
  message(STATUS "${module}: opened as ${soname} on first use")
endfunction()

vistrel_opened_library(VISTREL_HEIF libheif libheif)
vistrel_opened_library(VISTREL_JXL libjxl libjxl)
vistrel_opened_library(VISTREL_JXL_THREADS libjxl_threads libjxl_threads)
configure_file(${CMAKE_CURRENT_LIST_DIR}/opened_library_names.h.in
               ${CMAKE_BINARY_DIR}/generated/core/opened_library_names.h @ONLY)

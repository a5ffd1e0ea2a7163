# libavif is opened at run time, on the first AVIF read or write (core/avif_library.h), so that
# no process maps it and the AV1 codecs it brings before it needs them. The build takes from the
# library pkg-config finds:
# - VISTREL_AVIF_SONAME, the name the program opens it by (the library's own DT_SONAME), which
#   core/avif_library_name.h holds;
# - VISTREL_AVIF_DEB_DEPENDS (a global property), the Debian dependency that the library's
#   package declares for programs linked with it (its shlibs entry), or the package's name when
#   it declares none; empty where dpkg does not know the library. The packages whose programs
#   read AVIF depend on it explicitly, since the automatic dependencies see only linked libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET GLOBAL libavif)

set(avif_file "")
foreach(library IN LISTS AVIF_LINK_LIBRARIES)
  get_filename_component(library_name "${library}" NAME)
  if(library_name MATCHES "^libavif\\.so")
    set(avif_file "${library}")
  endif()
endforeach()
if(NOT avif_file)
  message(FATAL_ERROR "libavif: pkg-config names no shared library (${AVIF_LINK_LIBRARIES})")
endif()
find_program(VISTREL_READELF NAMES ${CMAKE_READELF} readelf REQUIRED)
execute_process(COMMAND ${VISTREL_READELF} -d "${avif_file}" OUTPUT_VARIABLE avif_dynamic
                RESULT_VARIABLE avif_status ERROR_QUIET)
if(NOT avif_status EQUAL 0 OR NOT avif_dynamic MATCHES "Library soname: \\[([^]]+)\\]")
  message(FATAL_ERROR "libavif: no soname in ${avif_file}")
endif()
set(VISTREL_AVIF_SONAME "${CMAKE_MATCH_1}")

set(avif_depends "")
find_program(VISTREL_DPKG_QUERY dpkg-query)
if(VISTREL_DPKG_QUERY)
  get_filename_component(avif_folder "${avif_file}" DIRECTORY)
  execute_process(COMMAND ${VISTREL_DPKG_QUERY} -S "${avif_folder}/${VISTREL_AVIF_SONAME}"
                  OUTPUT_VARIABLE avif_owner RESULT_VARIABLE avif_status ERROR_QUIET)
  # "libavif15:amd64: /usr/lib/x86_64-linux-gnu/libavif.so.15"
  if(avif_status EQUAL 0 AND avif_owner MATCHES "^([^:,]+)(:[^:,]+)?: ")
    set(avif_package "${CMAKE_MATCH_1}")
    set(avif_depends "${avif_package}")
    # A shlibs line: library name, soname version, dependency ("libavif 15 libavif15 (>= 0.11.1)").
    execute_process(COMMAND ${VISTREL_DPKG_QUERY} --control-show "${avif_package}${CMAKE_MATCH_2}" shlibs
                    OUTPUT_VARIABLE avif_shlibs RESULT_VARIABLE avif_status ERROR_QUIET)
    if(avif_status EQUAL 0 AND VISTREL_AVIF_SONAME MATCHES "^(.+)\\.so\\.(.+)$")
      string(REPLACE "." "\\." shlibs_version "${CMAKE_MATCH_2}")
      string(REGEX MATCH "(^|\n)${CMAKE_MATCH_1} ${shlibs_version} ([^\n]+)" shlibs_line "${avif_shlibs}")
      if(shlibs_line)
        string(STRIP "${CMAKE_MATCH_2}" avif_depends)
      endif()
    endif()
  endif()
endif()
set_property(GLOBAL PROPERTY VISTREL_AVIF_DEB_DEPENDS "${avif_depends}")
message(STATUS "libavif: opened as ${VISTREL_AVIF_SONAME} on first use; Debian dependency: ${avif_depends}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/avif_library_name.h.in
               ${CMAKE_BINARY_DIR}/generated/core/avif_library_name.h @ONLY)

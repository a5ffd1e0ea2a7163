# Installation and the Debian packages:
# - vistrel-cli (component "cli"): the command line (a launcher and its engine module in
#   lib/<arch>/vistrel) and its man page, on Qt Core and the codecs;
# - vistrel-cli-text (component "text"): the stamp's text module in lib/<arch>/vistrel, the one
#   part of the command line on Qt Gui, which brings the whole graphics stack (Mesa, LLVM: about
#   200 MiB on a minimal system), so vistrel-cli only recommends it;
# - vistrel (component "desktop"): the desktop program, its language files in share/vistrel,
#   the desktop entry, icons, AppStream data and man page; depends on vistrel-cli.
# Each package carries its copyright file and compressed changelog; man pages are compressed.
include(GNUInstallDirs)

# A build tree runs as a portable copy: the marker beside the binaries keeps every file the
# programs write in that folder. The installation never carries it.
file(WRITE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/vistrel.portable
     "This folder holds a portable copy of Vistrel 6: its error log, font record and working copy are kept here (the settings stay in the user's settings folder).\n")

set(VISTREL_APP_ID example.vistrel.Vistrel6)
set(VISTREL_DEB_RELEASE 1)
set(VISTREL_DEB_VERSION ${PROJECT_VERSION}-${VISTREL_DEB_RELEASE})

# Man pages and changelog, compressed as Debian wants them: best compression, no name or time
# in the gzip header, so that the same sources give the same bytes.
find_program(VISTREL_GZIP gzip REQUIRED)
set(generated_docs ${CMAKE_BINARY_DIR}/generated/docs)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${generated_docs}/changelog.Debian @ONLY)
set(compressed_docs)
function(vistrel_compress source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${VISTREL_GZIP} ${source} ${output}
                     DEPENDS ${source} VERBATIM)
  set(compressed_docs ${compressed_docs} ${output} PARENT_SCOPE)
endfunction()
vistrel_compress(${PROJECT_SOURCE_DIR}/docs/vistrel.1 ${generated_docs}/vistrel.1.gz)
vistrel_compress(${PROJECT_SOURCE_DIR}/docs/vistrel-cli.1 ${generated_docs}/vistrel-cli.1.gz)
vistrel_compress(${generated_docs}/changelog.Debian ${generated_docs}/changelog.Debian.gz)
add_custom_target(vistrel_compressed_docs ALL DEPENDS ${compressed_docs})

# The command line: the launcher, and its engine module in the program's private library
# folder of the multiarch library folder, which the launcher knows (and which needs no ldconfig
# run).
install(TARGETS vistrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS vistrel-cli-engine LIBRARY DESTINATION ${VISTREL_MODULE_DIR} COMPONENT cli)
# The text module in the same folder.
install(TARGETS vistrel-cli-text LIBRARY DESTINATION ${VISTREL_MODULE_DIR} COMPONENT text)
install(FILES ${generated_docs}/vistrel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

# The desktop program.
install(TARGETS vistrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
if(EXISTS ${PROJECT_SOURCE_DIR}/data/Language)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Language DESTINATION ${CMAKE_INSTALL_DATADIR}/vistrel
          COMPONENT desktop)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/${VISTREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/data/${VISTREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${VISTREL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/${VISTREL_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT desktop)
endforeach()
install(FILES ${generated_docs}/vistrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)

# Each package's own documentation folder.
foreach(pair "cli;vistrel-cli" "text;vistrel-cli-text" "desktop;vistrel")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${generated_docs}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  configure_file(${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides.in ${generated_docs}/overrides/${package} @ONLY)
  install(FILES ${generated_docs}/overrides/${package} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vistrel")
set(CPACK_PACKAGE_CONTACT "Vistrel <vistrel@vistrel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Stripping comes with the debug symbol packages below.

set(CPACK_COMPONENTS_ALL cli text desktop)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_DESKTOP_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VISTREL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vistrel <vistrel@vistrel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vistrel.example")
# The runtime libraries are found from each package's own programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libavif is opened on the first AVIF file rather than linked (core/avif_library.h), so the
# automatic dependencies miss it: the packages whose programs read AVIF name it themselves, as
# its package declares it for programs linked with it (cmake/VistrelAvifLibrary.cmake).
# The HEIF and JPEG XL libraries are opened the same way (cmake/VistrelOpenedLibrary.cmake).
get_property(VISTREL_AVIF_DEB_DEPENDS GLOBAL PROPERTY VISTREL_AVIF_DEB_DEPENDS)
get_property(VISTREL_OPENED_DEB_DEPENDS GLOBAL PROPERTY VISTREL_OPENED_DEB_DEPENDS)
set(opened_depends ${VISTREL_AVIF_DEB_DEPENDS} ${VISTREL_OPENED_DEB_DEPENDS})
list(REMOVE_DUPLICATES opened_depends)
list(JOIN opened_depends ", " opened_depends)
if(opened_depends)
  set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${opened_depends}")
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "${opened_depends}")
endif()
# Stripped programs, their debug symbols in vistrel-cli-dbgsym and vistrel-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME vistrel-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "vistrel-cli-text (= ${VISTREL_DEB_VERSION})")
set(CPACK_DEBIAN_CLI_DESCRIPTION "JPEG compressor and picture converter for scripts
vistrel-cli is the picture engine of the Vistrel 6 editor on the command line:
it loads JPEG, PNG and BMP files, compresses them to JPEG at a quality, a size
limit or an SSIM goal, applies effects, resizing and a copyright stamp, shows
EXIF data and converts whole folder trees in parallel. It needs no display.")

set(CPACK_DEBIAN_TEXT_PACKAGE_NAME vistrel-cli-text)
set(CPACK_DEBIAN_TEXT_PACKAGE_SECTION graphics)
# Fonts for the copyright stamp.
set(CPACK_DEBIAN_TEXT_PACKAGE_DEPENDS "vistrel-cli (= ${VISTREL_DEB_VERSION}), fonts-dejavu-core")
set(CPACK_DEBIAN_TEXT_DESCRIPTION "text drawing for the copyright stamp of vistrel-cli
This module draws the copyright text of \"vistrel-cli stamp\" and of
\"vistrel-cli batch --copyright\". It is kept apart from vistrel-cli because
it needs Qt Gui and with it the graphics libraries; vistrel-cli runs every
other command without it.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vistrel)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION graphics)
# Without the Wayland platform plugin the program runs only through XWayland.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "JPEG compressor with a side-by-side view of the result
Vistrel 6 shows a picture and its JPEG compression next to each other, with
the compressed size, the compression ratio and the visual difference. Effects,
resizing, a copyright stamp, a graph of size over quality, EXIF and GPS
information and a parallel batch converter come with it.")
include(CPack)

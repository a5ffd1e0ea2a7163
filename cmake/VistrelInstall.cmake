# Installation and the Debian package. Programs go to bin, the command line's engine and text
# modules to lib/vistrel, read-only data (language files) to share/vistrel, and the desktop
# integration (entry, icons, AppStream data, man page) to their standard places.
include(GNUInstallDirs)

set(VISTREL_APP_ID example.vistrel.Vistrel6)

install(TARGETS vistrel vistrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vistrel-cli-engine vistrel-cli-text LIBRARY DESTINATION lib/vistrel)
if(EXISTS ${PROJECT_SOURCE_DIR}/data/Language)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Language DESTINATION ${CMAKE_INSTALL_DATADIR}/vistrel)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/${VISTREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${VISTREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${VISTREL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/${VISTREL_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/vistrel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vistrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JPEG compressor with a side-by-side view of the result")
set(CPACK_PACKAGE_DESCRIPTION "Vistrel 6 shows a picture and its JPEG compression next to each other, with the
compressed size, the compression ratio and the visual difference. Effects, resize, a copyright
stamp, a parallel batch converter and the vistrel-cli command line come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vistrel <vistrel@vistrel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vistrel.example")
# The runtime libraries are found from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts for the copyright stamp and the interface.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

# Run by CPack after it has written the packages (CPACK_POST_BUILD_SCRIPTS): completes the
# debug symbol packages (cmake/debug_packages.sh).
set(ddebs)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.ddeb$")
    list(APPEND ddebs "${file}")
  endif()
endforeach()
if(ddebs)
  execute_process(COMMAND bash "${CPACK_VISTREL_DEBUG_PACKAGES_SCRIPT}" ${ddebs}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "completing the debug symbol packages failed (${status})")
  endif()
endif()

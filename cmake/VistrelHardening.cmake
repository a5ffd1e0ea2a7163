# The build flags Debian builds its packages with: stack protector and clash protection,
# control-flow protection, format-string checks, fortified libc calls, position-independent
# programs and a read-only, immediately bound relocation table. VISTREL_HARDENING=OFF leaves
# them out; fortified calls are left out of Debug and sanitizer builds and of targets with the
# property VISTREL_NO_FORTIFY, where they either do nothing (no optimisation) or hide accesses
# from the sanitizers.
option(VISTREL_HARDENING "Build with the hardening flags of Debian packages" ON)
if(VISTREL_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=(address|memory|thread)")
    set(fortify $<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:VISTREL_NO_FORTIFY>>>>)
    add_compile_options($<${fortify}:-U_FORTIFY_SOURCE> $<${fortify}:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

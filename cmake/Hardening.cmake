# orvanta_hardening: the hardening Debian applies to its own packages (dpkg-buildflags with
# hardening=+all), as usage requirements of one INTERFACE target that each of the program's
# targets links PRIVATE, so nothing is set globally and build tools stay as they are.
#
#   position-independent executable   POSITION_INDEPENDENT_CODE, -pie at link
#   stack protector                   -fstack-protector-strong
#   checked libc calls                _FORTIFY_SOURCE=2, optimised configurations only: glibc
#                                     ignores it (and warns in every file) without -O; not
#                                     under sanitizers, whose own checks it would bypass
#   format string checks              -Wformat -Werror=format-security
#   read-only relocations             -z relro -z now (full RELRO, BIND_NOW)

include_guard(GLOBAL)
include(CheckPIESupported)

check_pie_supported(OUTPUT_VARIABLE orvanta_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "The linker cannot make a position-independent executable:\n${orvanta_pie_output}")
endif()

# 1 where _FORTIFY_SOURCE applies, as a generator expression; the hardening test reads it too.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(ORVANTA_FORTIFY 0)
else()
    set(ORVANTA_FORTIFY "$<IN_LIST:$<CONFIG>,Release;RelWithDebInfo;MinSizeRel>")
endif()

add_library(orvanta_hardening INTERFACE)
set_target_properties(orvanta_hardening PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(orvanta_hardening INTERFACE
        -fstack-protector-strong
        -Wformat -Werror=format-security
        # Undefined first: some compilers predefine another level.
        "$<${ORVANTA_FORTIFY}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(orvanta_hardening INTERFACE "LINKER:-z,relro,-z,now")
else()
    set(ORVANTA_FORTIFY 0)
    message(WARNING "orvanta_hardening: no hardening flags known for ${CMAKE_CXX_COMPILER_ID}")
endif()

# orvanta_warnings: the compiler warnings our own code is held to, as usage requirements of one
# INTERFACE target that each of our targets links PRIVATE, so Qt's headers, other projects and
# the build tools are not held to them and nothing is set globally.
#
# With ORVANTA_WARNINGS_AS_ERRORS on (the tests and asan presets), any warning fails the build, so
# a new one cannot slip in unread; builds for use (the default preset, the Debian package) keep
# warnings as warnings, where a newer compiler's new warning must not stop a user's build.

include_guard(GLOBAL)

option(ORVANTA_WARNINGS_AS_ERRORS "Fail the build on any compiler warning in our own code" OFF)

add_library(orvanta_warnings INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(orvanta_warnings INTERFACE
        -Wall -Wextra
        "$<$<BOOL:${ORVANTA_WARNINGS_AS_ERRORS}>:-Werror>")
else()
    message(WARNING "orvanta_warnings: no warning flags known for ${CMAKE_CXX_COMPILER_ID}")
endif()

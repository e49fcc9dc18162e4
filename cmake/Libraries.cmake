# orvanta_add_library(NAME [PLAIN] SOURCES file... [PUBLIC item...] [PRIVATE item...]): one layer
# of the program as the static library orvanta_NAME, used through its alias orvanta::NAME. Its
# headers are included by their path from the source root ("clock/dial/dial.h"), and our hardening
# and warnings apply to it alone. PLAIN builds it without Qt's code generators, for code that
# needs standard C++ only.

include_guard(GLOBAL)

function(orvanta_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "PLAIN" "" "SOURCES;PUBLIC;PRIVATE")
    set(target orvanta_${name})
    if(arg_PLAIN)
        add_library(${target} STATIC ${arg_SOURCES})
        set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    else()
        qt_add_library(${target} STATIC ${arg_SOURCES})
    endif()
    add_library(orvanta::${name} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target}
        PUBLIC ${arg_PUBLIC}
        PRIVATE ${arg_PRIVATE} orvanta_hardening orvanta_warnings)
endfunction()

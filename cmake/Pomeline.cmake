# Helpers shared by every folder of the tree.

set(POMELINE_ROOT ${CMAKE_SOURCE_DIR})

# Our own code builds with every warning on. The project's scripts (and so CI
# and developers) make them errors; a plain `cmake` build of a user with
# another compiler version only reports them, so a new warning never stops
# that build. Third-party headers are included as system headers so their
# warnings never show.
option(POMELINE_WARNINGS_AS_ERRORS "Treat compiler warnings in our own code as errors" OFF)

function(pomeline_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(POMELINE_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
        # GCC 12's -Wrestrict misfires on `"text" + std::to_string(n)` once optimised
        # (GCC bug 105329); it stays a warning there instead of stopping Release builds.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE -Wno-error=restrict)
        endif()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # RapidJSON's member iterators declare operator!= in a way C++20 finds
        # ambiguous with its reversed form; the warning lands on our call sites.
        target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
    endif()
endfunction()

# A static library of our own code: pomeline_library(name SOURCES ... DEPENDS ...)
function(pomeline_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    # Generated headers (the build configuration) sit beside the sources under the same paths.
    target_include_directories(${name} PUBLIC ${POMELINE_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    pomeline_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest:
# pomeline_test(name SOURCES ... DEPENDS ... [SANITIZED_ASAN_OPTIONS options])
# Tests find the repository (content, fixtures) through POMELINE_SOURCE_DIR.
# SANITIZED_ASAN_OPTIONS are appended to the run's ASAN_OPTIONS in a sanitizer build (the later
# value of an option wins).
function(pomeline_test name)
    cmake_parse_arguments(ARG "" "SANITIZED_ASAN_OPTIONS" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} pomeline_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE POMELINE_SOURCE_DIR="${POMELINE_ROOT}")
    pomeline_warnings(${name})
    # No time limit of its own: the scripts' ctest --timeout, larger for the slower sanitizer build, catches a
    # hang, so a slow or loaded machine only takes longer.
    if(POMELINE_SANITIZE AND ARG_SANITIZED_ASAN_OPTIONS)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300
            PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${ARG_SANITIZED_ASAN_OPTIONS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300)
    endif()
endfunction()

# A Google Benchmark executable: pomeline_benchmark(name SOURCES ... DEPENDS ...)
function(pomeline_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE POMELINE_SOURCE_DIR="${POMELINE_ROOT}")
    pomeline_warnings(${name})
endfunction()

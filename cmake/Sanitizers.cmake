# Optional instrumented builds.
#
# POMELINE_SANITIZE: a list of sanitizers for the whole tree, for example
#   -DPOMELINE_SANITIZE=address,undefined
# The scripts that run these builds set UBSAN_OPTIONS=halt_on_error=1, so
# undefined behaviour stops the program at its first report (checks stay
# recoverable only so that tools/sanitizers/ubsan.supp can name third-party
# headers).
#
# POMELINE_FUZZ: builds the libFuzzer harnesses of tools/fuzz (clang only);
# the whole tree is then compiled with coverage instrumentation, AddressSanitizer
# and UndefinedBehaviorSanitizer.

set(POMELINE_SANITIZE "" CACHE STRING "Sanitizers for the whole tree (e.g. address,undefined)")
option(POMELINE_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)

if(POMELINE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "POMELINE_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    set(POMELINE_SANITIZE "address,undefined")
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(POMELINE_SANITIZE)
    add_compile_options(-fsanitize=${POMELINE_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${POMELINE_SANITIZE})
endif()

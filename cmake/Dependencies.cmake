# Every dependency comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# The test and benchmark frameworks are the desktop build's; a phone's build has neither.
if(NOT ANDROID)
    find_package(GTest REQUIRED)
    find_package(benchmark REQUIRED)
    include(GoogleTest)
endif()

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)

# Header-only JSON libraries.
find_path(PICOJSON_INCLUDE_DIR picojson.h PATH_SUFFIXES picojson REQUIRED)
add_library(picojson INTERFACE)
target_include_directories(picojson SYSTEM INTERFACE ${PICOJSON_INCLUDE_DIR})
# Integers in the saved text are written as 64-bit integers, not doubles.
target_compile_definitions(picojson INTERFACE PICOJSON_USE_INT64)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

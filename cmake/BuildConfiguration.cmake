# The game's configuration (config/pomeline.json) read at configure time into
# a generated header, generated/config/BuildConfiguration.h.
#
#   -DPOMELINE_RELEASE=ON        the release profile: the release server, https only
#   -DPOMELINE_SERVER_URL=URL    another server for this build (a staging server)
#
# Outside loopback the server must be https in every build; a release build
# refuses plain http to any address, so it cannot be pointed at a plain-HTTP
# server at all.

option(POMELINE_RELEASE "Build with the release configuration (https server, no plain http)" OFF)
set(POMELINE_SERVER_URL "" CACHE STRING "The game server's base URL; empty takes the configuration file's")
set(POMELINE_CONFIGURATION_FILE ${CMAKE_SOURCE_DIR}/config/pomeline.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${POMELINE_CONFIGURATION_FILE})
file(READ ${POMELINE_CONFIGURATION_FILE} pomeline_configuration)

if(POMELINE_RELEASE)
    set(pomeline_profile release)
else()
    set(pomeline_profile development)
endif()
string(JSON configured_server_url GET "${pomeline_configuration}" server ${pomeline_profile})
string(JSON configured_plain_loopback GET "${pomeline_configuration}" plainHttpToLoopback ${pomeline_profile})
if(POMELINE_SERVER_URL)
    set(configured_server_url ${POMELINE_SERVER_URL})
endif()

# The same rule the HTTP client applies at run time, told at configure time.
if(NOT configured_server_url MATCHES "^https://[^/]+")
    if(POMELINE_RELEASE)
        message(FATAL_ERROR "A release build needs an https server URL, not '${configured_server_url}' "
            "(POMELINE_SERVER_URL or ${POMELINE_CONFIGURATION_FILE})")
    endif()
    if(NOT configured_server_url MATCHES "^http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
        message(FATAL_ERROR "The server URL '${configured_server_url}' must be https outside loopback addresses")
    endif()
endif()
if(configured_plain_loopback AND POMELINE_RELEASE)
    message(FATAL_ERROR "A release build cannot allow plain http (plainHttpToLoopback in ${POMELINE_CONFIGURATION_FILE})")
endif()

# Every value goes into the header as a C++ constant named after its key.
function(pomeline_configuration_text variable)
    string(JSON value GET "${pomeline_configuration}" ${ARGN})
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()
pomeline_configuration_text(configured_development_server_url server development)
pomeline_configuration_text(configured_package_manifest_path packageManifestPath)
pomeline_configuration_text(configured_store_url storeUrl)
pomeline_configuration_text(configured_store_short_url storeShortUrl)
pomeline_configuration_text(configured_maker_app_id makerAppId)
set(configured_ad_ids "")
foreach(slot footer rectangle interstitial native)
    pomeline_configuration_text(admob ads ${slot} adMob)
    pomeline_configuration_text(facebook ads ${slot} facebook)
    pomeline_configuration_text(nend_key ads ${slot} nendApiKey)
    pomeline_configuration_text(nend_spot ads ${slot} nendSpotId)
    string(APPEND configured_ad_ids
        "inline constexpr AdSlotIds ${slot}Ads = {\"${admob}\", \"${facebook}\", \"${nend_key}\", ${nend_spot}};\n")
endforeach()
if(configured_plain_loopback)
    set(configured_plain_loopback true)
else()
    set(configured_plain_loopback false)
endif()
configure_file(${CMAKE_SOURCE_DIR}/config/BuildConfiguration.h.in
    ${CMAKE_BINARY_DIR}/generated/config/BuildConfiguration.h @ONLY)
message(STATUS "Pomeline ${pomeline_profile} build, server ${configured_server_url}")

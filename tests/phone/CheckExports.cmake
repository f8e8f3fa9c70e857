# Compares the dynamic symbols libpomeline.so defines with the checked-in
# list of its JNI entry points: a symbol missing is a native method the host
# cannot find (UnsatisfiedLinkError), a symbol too many is an internal one
# that leaked past the version script.
#
#   cmake -DNM=nm -DLIBRARY=libpomeline.so -DEXPECTED=exports.txt -DPREFIX=Java_org_pomeline_host_ -P CheckExports.cmake

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND exported ${CMAKE_MATCH_1})
    endif()
endforeach()

file(STRINGS ${EXPECTED} entries REGEX "^[^#]")
set(expected)
foreach(entry IN LISTS entries)
    string(STRIP "${entry}" entry)
    if(entry STREQUAL "JNI_OnLoad")
        list(APPEND expected ${entry})
    else()
        list(APPEND expected ${PREFIX}${entry})
    endif()
endforeach()

set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    string(REPLACE ";" "\n  " missing "${missing}")
    string(REPLACE ";" "\n  " extra "${extra}")
    message(FATAL_ERROR "libpomeline.so exports differ from ${EXPECTED}\nmissing:\n  ${missing}\nunexpected:\n  ${extra}")
endif()
list(LENGTH exported count)
message(STATUS "libpomeline.so exports the ${count} listed entry points and nothing else")

# Writes OUTPUT, the definitions of ShippedRules.h, from the rule files of
# SOURCE_ROOT: cmake -DSOURCE_ROOT=... -DOUTPUT=... -P EmbedRules.cmake
set(delimiter "pomeline_rules")

function(raw_literal file result)
    file(READ "${file}" text)
    string(FIND "${text}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${file} holds the raw string delimiter ${delimiter}")
    endif()
    set(${result} "R\"${delimiter}(${text})${delimiter}\"" PARENT_SCOPE)
endfunction()

file(GLOB contract_files "${SOURCE_ROOT}/game/*/layout_contracts.json")
list(SORT contract_files)
set(contracts "")
foreach(file IN LISTS contract_files)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    raw_literal("${file}" literal)
    string(APPEND contracts "        {\"${shown}\", ${literal}},\n")
endforeach()
raw_literal("${SOURCE_ROOT}/tools/content-check/code_files.txt" code_files)
raw_literal("${SOURCE_ROOT}/tools/content-check/runtime_keys.txt" runtime_keys)

file(WRITE "${OUTPUT}.new" "// Written by tools/content-check/EmbedRules.cmake; do not edit.
#include \"tools/content-check/ShippedRules.h\"

namespace content_check {

const std::vector<ContractText>& shippedContracts() {
    static const std::vector<ContractText> contracts{
${contracts}    };
    return contracts;
}

std::string_view shippedCodeFiles() { return ${code_files}; }

std::string_view shippedRuntimeKeys() { return ${runtime_keys}; }

} // namespace content_check
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

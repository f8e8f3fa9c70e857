#pragma once
// The checker's rule files as they were when the program was built (the
// layout contracts of game/*/, code_files.txt and runtime_keys.txt), for a
// program that runs without the source tree: the game checking a package.
// The build writes their definitions (EmbedRules.cmake).

#include <string_view>
#include <vector>

#include "tools/content-check/ContentChecker.h"

namespace content_check {

const std::vector<ContractText>& shippedContracts();
/// The text of tools/content-check/code_files.txt.
std::string_view shippedCodeFiles();
/// The text of tools/content-check/runtime_keys.txt.
std::string_view shippedRuntimeKeys();

} // namespace content_check

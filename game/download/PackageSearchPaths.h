#pragma once
// Where the game looks for the downloaded package's files. The package
// mirrors the installed content: its files are for every player, and its
// "res_en" folder holds what a player who does not read Japanese gets
// instead, as the installed "res_en" goes before "res". The asset downloader
// puts the package folder first in the search paths; this puts the package's
// English folder before it for such a player, so the order is
// package/res_en, package, res_en, res (Japanese: package, res).
// Main thread only.

#include <string>

namespace package_search_paths {

/// After an update succeeded: `packageFolder` is the folder of the stored
/// version in use (ends with '/'; empty when nothing is stored). Takes out
/// the English folder of a version used before, and puts this version's
/// first when it has one and the player is not Japanese.
void useLanguageFolder(const std::string& packageFolder, bool japanese);

/// The English folder of the package in the search paths; empty when none.
const std::string& getLanguageFolder();

} // namespace package_search_paths

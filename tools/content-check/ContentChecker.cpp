// One run over the Japanese and the English content.

#include "tools/content-check/ContentChecker.h"

#include <algorithm>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ImageSizeCache.h"

namespace content_check {

namespace {

/// Points the engine's file lookups at the tree for the layout loader, and puts them back afterwards.
class EngineFiles {
public:
    // The initialisers read the old root and paths before the body overwrites them.
    explicit EngineFiles(const ContentTree& tree)
        : previousRoot_(files().getResourceRoot()), previousPaths_(files().getSearchPaths()) {
        std::vector<std::string> paths;
        for (const auto& folder : tree.folders())
            paths.push_back(folder.path.string());
        files().setResourceRoot("");
        files().setSearchPaths(paths);
        forget();
    }
    ~EngineFiles() {
        files().setResourceRoot(previousRoot_);
        files().setSearchPaths(previousPaths_);
        forget();
    }
    EngineFiles(const EngineFiles&) = delete;
    EngineFiles& operator=(const EngineFiles&) = delete;

private:
    static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
    // Layouts and image sizes cached under one tree could answer for the same names in another, so
    // both caches are emptied on entering and on leaving a tree.
    static void forget() {
        engine::LayoutLoader::clearCache();
        engine::ImageSizeCache::getInstance().clear();
    }

    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

} // namespace

std::vector<std::filesystem::path> findContractFiles(const std::filesystem::path& sourceRoot) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error code a missing game folder gives an empty loop, and so an empty list, instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot / "game", error)) {
        const auto contracts = entry.path() / "layout_contracts.json";
        if (std::filesystem::is_regular_file(contracts, error)) files.push_back(contracts);
    }
    // Directory order is unspecified; sorting keeps the order of the checks the same between runs.
    std::sort(files.begin(), files.end());
    return files;
}

Report checkContent(const CheckOptions& options) {
    Report report;
    const std::string shown = options.contentShownAs;
    const ContentTree japanese({{options.content / "res", shown + "/res"}});
    // The order matters: lookups take the first folder that has the file, so English files win and
    // the Japanese ones fill the gaps.
    const ContentTree english(
        {{options.content / "res_en", shown + "/res_en"}, {options.content / "res", shown + "/res"}});
    for (const ContentTree* tree : {&japanese, &english}) {
        // Lives for one pass, so the engine's lookups are restored before the next tree takes
        // over.
        EngineFiles files(*tree);
        ContentChecker checker(*tree, report);
        checker.checkTables();
        checker.checkLayoutReferences();
        checker.checkContracts(options.contractFiles);
        checker.checkCodeFiles(options.codeFilesShown, options.codeFiles);
    }
    checkLanguageFiles(japanese, options.codeFolders, options.runtimeKeys, report);
    // A file found only in res is checked in both passes and can give the same issue twice.
    report.removeDuplicates();
    return report;
}

} // namespace content_check

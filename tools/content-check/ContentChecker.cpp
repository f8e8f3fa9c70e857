// One run over the Japanese and the English content.

#include "tools/content-check/ContentChecker.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ImageSizeCache.h"

namespace content_check {

namespace {

/// Points the engine's file lookups at the tree for the layout loader, and puts them back afterwards.
class EngineFiles {
public:
    // The old settings are saved in the initializer list, before the body replaces them. The
    // caches are emptied last, so layouts and image sizes loaded under other search paths are not
    // reused for this tree.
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
    static void forget() {
        engine::LayoutLoader::clearCache();
        engine::ImageSizeCache::getInstance().clear();
    }

    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

} // namespace

// Looks exactly one level below `game`, so game/state/layout_contracts.json is found and a deeper
// one is not. If `game` cannot be opened the list is empty, because the error code keeps the
// iterator's constructor from throwing.
std::vector<std::filesystem::path> findContractFiles(const std::filesystem::path& sourceRoot) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot / "game", error)) {
        const auto contracts = entry.path() / "layout_contracts.json";
        if (std::filesystem::is_regular_file(contracts, error)) files.push_back(contracts);
    }
    // Directory iteration has no defined order; sorting gives the contracts the same order on each
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

ContractText readContractFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Labels the text with the last three parts of its path, so
    // /src/game/state/layout_contracts.json is shown as game/state/layout_contracts.json wherever
    // the tree lies.
    return {path.parent_path().parent_path().filename().string() + "/" + path.parent_path().filename().string() + "/" +
                path.filename().string(),
            std::move(text)};
}

Report checkContent(const CheckOptions& options) {
    Report report;
    const std::string shown = options.contentShownAs;
    std::vector<ContentTree::Folder> japaneseFolders{{options.content / "res", shown + "/res"}};
    std::vector<ContentTree::Folder> englishFolders{{options.content / "res_en", shown + "/res_en"},
                                                    {options.content / "res", shown + "/res"}};
    // Package folders go in front of the content folders: with a package the English order is
    // package/res_en, package, res_en, res, and the Japanese order is package, res.
    if (!options.package.empty()) {
        japaneseFolders.insert(japaneseFolders.begin(), {options.package, options.packageShownAs});
        englishFolders.insert(englishFolders.begin(), {{options.package / "res_en", options.packageShownAs + "/res_en"},
                                                       {options.package, options.packageShownAs}});
    }
    const ContentTree japanese(std::move(japaneseFolders));
    const ContentTree english(std::move(englishFolders));
    std::vector<ContractText> contracts = options.contracts;
    for (const auto& path : options.contractFiles)
        contracts.push_back(readContractFile(path));
    for (const ContentTree* tree : {&japanese, &english}) {
        // Lives for one pass and is declared before the checker, so the checker is destroyed first
        // and the engine's settings are back before the next tree is set up.
        EngineFiles files(*tree);
        ContentChecker checker(*tree, report);
        checker.checkTables();
        checker.checkLayoutReferences();
        checker.checkContracts(contracts);
        checker.checkCodeFiles(options.codeFilesShown, options.codeFiles);
    }
    checkLanguageFiles(japanese, options.codeFolders, options.runtimeKeys, report);
    // Both trees contain `res` and share one report, so the same finding can be added twice; this
    // runs last to cover the language check as well.
    report.removeDuplicates();
    return report;
}

} // namespace content_check

#pragma once
// The rules the content must keep for the game to work: every table and
// script the game reads, everything they name, the language files and the
// layouts the code looks into. One run checks the Japanese content
// (content/res) and the English content (content/res_en over content/res),
// with a downloaded version over them the way the game's search paths lay it
// when there is one (its res_en first for English, then the version).

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content-check/ContentIssues.h"
#include "tools/content-check/ContentTree.h"
#include "tools/content-check/LayoutContract.h"

namespace content_check {

/// A contract file's text (a list of {layout, nodes, animations}) and how messages name it.
struct ContractText {
    std::string shown; // "game/room/layout_contracts.json"
    std::string text;
};

struct CheckOptions {
    std::filesystem::path content;                      // holds res/ and res_en/
    std::string contentShownAs = "content";             // how messages name that folder
    std::filesystem::path package;                      // a downloaded version laid over the content; may be empty
    std::string packageShownAs = "package";             // how messages name that folder
    std::vector<std::filesystem::path> contractFiles;   // game/*/layout_contracts.json
    std::vector<ContractText> contracts;                // more contracts, already read
    std::vector<std::filesystem::path> codeFolders;     // scanned for the language keys the code looks up
    std::vector<std::string> runtimeKeys;               // keys the code builds at run time ("text%d" filled)
    std::string codeFilesShown;                         // the list below, as messages name it
    std::vector<std::pair<std::string, int>> codeFiles; // content the code loads by a fixed name, with its list line
};

/// Every issue of the content; empty when it keeps every rule.
Report checkContent(const CheckOptions& options);

/// The contract files of a source tree: game/*/layout_contracts.json, sorted.
std::vector<std::filesystem::path> findContractFiles(const std::filesystem::path& sourceRoot);
/// A contract file's text, named in messages as "game/<subsystem>/layout_contracts.json".
ContractText readContractFile(const std::filesystem::path& path);

class ContentChecker {
public:
    ContentChecker(const ContentTree& tree, Report& report) : tree_(tree), report_(report) {}

    /// Tables, the scripts they name and everything those name.
    void checkTables();
    /// Every layout file and particle file of the tree names only files that exist.
    void checkLayoutReferences();
    /// The files the code loads by a fixed name exist.
    void checkCodeFiles(const std::string& listShown, const std::vector<std::pair<std::string, int>>& files);
    /// The layouts of the contract files carry their nodes and animations.
    void checkContracts(const std::vector<ContractText>& contracts);

    // Shared by the rules: one issue when a named file is missing.
    void requireFile(const std::string& where, int line, std::string_view rule, const std::string& name,
                     std::string_view what);
    /// A layout that must exist and keep `contract` (nodes and animations).
    void requireLayout(const std::string& where, int line, const std::string& name, const LayoutContract& contract);

private:
    struct StoryFacts {
        bool exists = false;
        std::vector<std::pair<int, int>> nextFlows; // (line, flow id)
    };
    enum class ScriptKind { Story, Talk };

    void checkFlows();
    void checkItems(const std::map<int, int>& groupsNamed);
    void checkCharacters();
    void checkChapters();
    void checkLoginDays();
    void checkReachability(const std::map<int, int>& flowLines);

    /// Checks a script once (later calls return what the first learnt).
    const StoryFacts& script(const std::string& where, int line, const std::string& name, ScriptKind kind);
    StoryFacts checkStoryScript(const std::string& name);
    void checkTalkScript(const std::string& name);
    void checkCharaField(const std::string& where, int line, const std::string& chara);
    void checkBackground(const std::string& where, int line, const std::string& background);
    void checkVoice(const std::string& where, int line, const std::string& voice);

    const ContentTree& tree_;
    Report& report_;
    std::map<std::string, StoryFacts> scripts_;
    std::set<std::string> layoutsChecked_;
};

/// Both language files hold the same keys, and every key the code uses.
void checkLanguageFiles(const ContentTree& tree, const std::vector<std::filesystem::path>& codeFolders,
                        const std::vector<std::string>& runtimeKeys, Report& report);

} // namespace content_check

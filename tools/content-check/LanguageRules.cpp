// The language files: the same keys in both, and every key the code looks up.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/JsonText.h"

namespace content_check {

namespace {

constexpr const char* kLanguageFiles[] = {"ja.json", "en.json"};

struct LanguageFile {
    std::string shown;
    std::string text;
    std::set<std::string> keys;
};

// Each early return leaves the keys empty. A missing file also leaves the text empty, and
// checkLanguageFiles takes that as the sign to skip it, so the file is reported once and not again
// for every key.
LanguageFile readLanguageFile(const ContentTree& tree, const char* name, Report& report) {
    LanguageFile file{tree.shown(name), tree.text(name), {}};
    if (!tree.exists(name)) {
        report.missing(file.shown, 0, "language-keys", name, "language file");
        return file;
    }
    rapidjson::Document document;
    std::string problem;
    int line = 0;
    if (!parseJson(file.text, document, problem, line)) {
        report.add(file.shown, line, "language-keys", problem);
        return file;
    }
    if (!document.IsObject()) {
        report.add(file.shown, 1, "language-keys", "a language file is one JSON object of key: text");
        return file;
    }
    for (const auto& member : document.GetObject()) {
        const std::string key = member.name.GetString();
        if (!member.value.IsString())
            report.add(file.shown, lineOfQuoted(file.text, key), "language-keys", "\"" + key + "\" is not a text");
        // RapidJSON keeps both members when an object repeats a key, so the second insert fails
        // here and reveals the duplicate. A key whose value is not a text is inserted too and does
        // not count as lacking later.
        if (!file.keys.insert(key).second)
            report.add(file.shown, lineOfQuoted(file.text, key), "language-keys", "\"" + key + "\" appears twice");
    }
    return file;
}

/// Key literals passed straight to the language lookups, with the source line that uses each first.
std::map<std::string, std::string> keysInCode(const std::vector<std::filesystem::path>& folders) {
    // Group 1 is the key: getString("ok") and getStringForKey( "ok" both give ok. A lookup whose
    // first argument is a variable does not match, which is why checkLanguageFiles also takes a
    // list of runtime keys.
    static const std::regex lookup(R"re(getString(?:ForKey)?\s*\(\s*"([^"]*)")re");
    std::map<std::string, std::string> keys;
    for (const auto& folder : folders) {
        std::error_code error;
        // The error_code form makes a folder that does not exist a quiet skip instead of an
        // exception.
        if (!std::filesystem::is_directory(folder, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), lookup); it != std::sregex_iterator(); ++it) {
                const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + it->position(), '\n'));
                // A key used in several places keeps the first one met in the directory walk,
                // whose order the standard leaves open.
                keys.emplace((*it)[1].str(), entry.path().generic_string() + ":" + std::to_string(line));
            }
        }
    }
    return keys;
}

} // namespace

void checkLanguageFiles(const ContentTree& tree, const std::vector<std::filesystem::path>& codeFolders,
                        const std::vector<std::string>& runtimeKeys, Report& report) {
    std::vector<LanguageFile> files;
    for (const char* name : kLanguageFiles)
        files.push_back(readLanguageFile(tree, name, report));
    for (const LanguageFile& file : files) {
        for (const LanguageFile& other : files) {
            // A file without text was already reported by readLanguageFile, so it is neither
            // compared from nor compared against.
            if (&file == &other || other.text.empty()) continue;
            for (const std::string& key : other.keys)
                if (!file.keys.count(key) && !file.text.empty())
                    report.add(file.shown, 0, "language-keys",
                               "lacks \"" + key + "\" (" + other.shown + ":" +
                                   std::to_string(lineOfQuoted(other.text, key)) + " has it)");
        }
    }
    auto used = keysInCode(codeFolders);
    // emplace leaves a key the scan already found with its source line; the list only adds keys
    // the scan did not see.
    for (const std::string& key : runtimeKeys)
        used.emplace(key, "tools/content-check/runtime_keys.txt");
    for (const auto& [key, usedAt] : used) {
        for (const LanguageFile& file : files)
            if (!file.text.empty() && !file.keys.count(key))
                report.add(file.shown, 0, "language-keys", "lacks \"" + key + "\", which " + usedAt + " looks up");
    }
}

} // namespace content_check

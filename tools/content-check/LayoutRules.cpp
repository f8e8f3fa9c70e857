// Layouts: the nodes and animations the code looks up, and the files a layout
// or particle definition names.

#include <filesystem>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/JsonText.h"

namespace content_check {

namespace {

// Properties whose text names another content file (pictures, included layouts, particle files).
constexpr std::string_view kFileProperties[] = {"texture",         "normal",     "pressed", "disabled",
                                                "backgroundImage", "background", "file"};

bool namesFile(std::string_view key) {
    for (std::string_view property : kFileProperties)
        if (key == property) return true;
    return false;
}

// Walks the whole document, adding names in the order met and keeping repeats. Every member's
// value is entered even after its own text was taken, so nested nodes at any depth are covered;
// for plain text or numbers that inner call does nothing.
void collectNames(const rapidjson::Value& value, std::vector<std::string>& names) {
    if (value.IsObject()) {
        // The pictures of a texture animation stand under "value", a key too general for
        // kFileProperties, so they count only inside an object whose "property" is "texture":
        // {"property": "texture", "frames": [{"value": "a.png"}]} yields "a.png".
        const bool textureTrack = value.HasMember("property") && value["property"].IsString() &&
                                  std::string_view(value["property"].GetString()) == "texture";
        for (const auto& member : value.GetObject()) {
            if (namesFile(member.name.GetString()) && member.value.IsString() && member.value.GetStringLength() > 0)
                names.emplace_back(member.value.GetString());
            else if (textureTrack && std::string_view(member.name.GetString()) == "frames" && member.value.IsArray())
                for (const auto& frame : member.value.GetArray())
                    if (frame.IsObject() && frame.HasMember("value") && frame["value"].IsString())
                        names.emplace_back(frame["value"].GetString());
            collectNames(member.value, names);
        }
    } else if (value.IsArray()) {
        for (const auto& element : value.GetArray())
            collectNames(element, names);
    }
}

/// Collects the engine's one-line complaints while a layout loads.
class LogLines {
public:
    // The sink writes into this object through the captured pointer, hence the deleted copies.
    // `lines` is declared before `previous_`, so it is already built when the initialiser of
    // `previous_` installs the sink; keep that order.
    LogLines()
        : previous_(engine::setLogSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); })) {
    }
    ~LogLines() { engine::setLogSink(previous_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

} // namespace

// The issue stands at the place that names the file, since the missing file has no line to point
// to.
void ContentChecker::requireFile(const std::string& where, int line, std::string_view rule, const std::string& name,
                                 std::string_view what) {
    if (!tree_.exists(name)) report_.missing(where, line, rule, name, what);
}

// The tree decides whether the layout exists, but the engine's loader gets only the content name.
// The engine's search paths must therefore match the tree's folders, or the two would look at
// different files.
void ContentChecker::requireLayout(const std::string& where, int line, const std::string& name,
                                   const LayoutContract& contract) {
    if (!tree_.exists(name)) {
        report_.missing(where, line, "file-exists", name, "layout");
        return;
    }
    // Only the first call for a name loads the layout; later calls return here whatever contract
    // they bring. A missing layout never enters the set, so each place that names it gets its own
    // issue.
    if (!layoutsChecked_.insert(name).second) return;
    const std::string file = tree_.shown(name);
    const std::string neededBy = line > 0 ? where + ":" + std::to_string(line) : where;
    LogLines log;
    engine::Node* root = engine::LayoutLoader::createNode(name);
    // Holds the node tree through the lookups; the release below balances it, and draining the
    // pool after each layout keeps autoreleased objects from piling up over a long run.
    root->retain();
    for (const std::string& path : contract.nodes) {
        if (!root->findNode(path))
            report_.add(file, 0, "layout-contract", "has no node \"" + path + "\" (needed by " + neededBy + ")");
    }
    const auto timeline = engine::LayoutLoader::loadTimelineData(name);
    for (const std::string& animation : contract.animations) {
        if (!timeline->findAnimation(animation))
            report_.add(file, 0, "layout-contract",
                        "has no animation \"" + animation + "\" (needed by " + neededBy + ")");
    }
    root->release();
    engine::AutoreleasePool::getInstance().drain();
    for (const std::string& complaint : log.lines)
        report_.add(file, 0, "layout-file", complaint);
}

void ContentChecker::checkLayoutReferences() {
    for (const ContentTree::Folder& folder : tree_.folders()) {
        std::error_code error;
        // A folder that does not exist is skipped without an issue; the error code overload keeps
        // this test from throwing.
        if (!std::filesystem::is_directory(folder.path, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path, error)) {
            const auto& path = entry.path();
            const std::string extension = path.extension().string();
            if (!entry.is_regular_file() || extension != ".json") continue;
            const std::string shown = folder.shownAs + "/" + path.lexically_relative(folder.path).generic_string();
            const std::string text = tree_.text(path.lexically_relative(folder.path).generic_string());
            rapidjson::Document document;
            std::string problem;
            int problemLine = 0;
            // What kind of file this is shows only after parsing, so any unreadable .json is
            // reported under "layout-file", and the walk goes on with the next one.
            if (!parseJson(text, document, problem, problemLine)) {
                report_.add(shown, problemLine, "layout-file", problem);
                continue;
            }
            // Layouts have a root node, particle definitions a texture; language files neither.
            const bool layout = document.IsObject() && document.HasMember("root");
            const bool particles = document.IsObject() && document.HasMember("texture");
            if (!layout && !particles) continue;
            std::vector<std::string> names;
            collectNames(document, names);
            // The line is that of the first place the quoted name occurs, so a name used twice
            // gives the same line both times. It is 0 when the file spells the name with escapes,
            // as "a\/b.png" for a/b.png.
            for (const std::string& name : names)
                requireFile(shown, lineOfQuoted(text, name), "file-exists", name, layout ? "file" : "particle picture");
        }
    }
}

void ContentChecker::checkCodeFiles(const std::string& listShown,
                                    const std::vector<std::pair<std::string, int>>& files) {
    for (const auto& [name, line] : files)
        requireFile(listShown, line, "file-exists", name, "file the code loads");
}

void ContentChecker::checkContracts(const std::vector<ContractText>& contracts) {
    for (const auto& [shown, text] : contracts) {
        rapidjson::Document document;
        std::string problem;
        int problemLine = 0;
        if (!parseJson(text, document, problem, problemLine)) {
            report_.add(shown, problemLine, "layout-contract", problem);
            continue;
        }
        if (!document.IsArray()) {
            report_.add(shown, 1, "layout-contract", "a contract file is a list of {layout, nodes, animations}");
            continue;
        }
        // Lets two entries for the same layout get their own lines: each search starts just past
        // the opening quote of the previous entry's name.
        std::size_t searchFrom = 0;
        for (const auto& entry : document.GetArray()) {
            if (!entry.IsObject() || !entry.HasMember("layout") || !entry["layout"].IsString()) {
                report_.add(shown, 0, "layout-contract", "an entry without a \"layout\" name");
                continue;
            }
            const std::string name = entry["layout"].GetString();
            const int line = lineOfQuoted(text, name, searchFrom);
            // When the name is not found, npos + 1 wraps to 0 and the next search starts again at
            // the top of the text.
            searchFrom = text.find("\"" + name + "\"", searchFrom) + 1;
            LayoutContract contract;
            for (const char* key : {"nodes", "animations"}) {
                if (!entry.HasMember(key)) continue;
                if (!entry[key].IsArray()) {
                    // Only this list is dropped; the entry's other list and the layout's existence
                    // are still checked.
                    report_.add(shown, line, "layout-contract", std::string("\"") + key + "\" must be a list of names");
                    continue;
                }
                for (const auto& item : entry[key].GetArray())
                    if (item.IsString())
                        (std::string_view(key) == "nodes" ? contract.nodes : contract.animations)
                            .emplace_back(item.GetString());
            }
            layoutsChecked_.erase(name); // a screen's contract is checked even when a table named the layout first
            requireLayout(shown, line, name, contract);
        }
    }
}

} // namespace content_check

// content-check: proves the shipped content complete. Prints one line per
// problem ("file:line: rule: what is wrong") and exits 1 when there is any.
//
//   content-check [--source DIR] [--content DIR] [--known-missing FILE]
//
// --source: the source tree (default: this build's), whose game/*/layout_contracts.json
//           and game/ code are read; --content: the folder holding res/ and res_en/
//           (default: <source>/content); --known-missing: files named but not written yet.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/KnownMissing.h"
#include "tools/content-check/ListText.h"

namespace {

struct Arguments {
    std::filesystem::path source = POMELINE_SOURCE_DIR;
    std::filesystem::path content;
    std::filesystem::path knownMissing;
    bool ok = true;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            arguments.ok = false;
            break;
        }
        if (flag == "--source")
            arguments.source = argv[++i];
        else if (flag == "--content")
            arguments.content = argv[++i];
        else if (flag == "--known-missing")
            arguments.knownMissing = argv[++i];
        else
            arguments.ok = false;
    }
    if (arguments.content.empty()) arguments.content = arguments.source / "content";
    return arguments;
}

/// The entries of a list file beside this tool, with their lines.
std::vector<std::pair<std::string, int>> listFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return content_check::parseList(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

} // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    if (!arguments.ok) {
        std::cerr << "usage: content-check [--source DIR] [--content DIR] [--known-missing FILE]\n";
        return 2;
    }
    content_check::CheckOptions options;
    options.content = arguments.content;
    options.contractFiles = content_check::findContractFiles(arguments.source);
    options.codeFolders = {arguments.source / "game", arguments.source / "desktop"};
    const std::filesystem::path lists = arguments.source / "tools" / "content-check";
    for (const auto& [key, line] : listFile(lists / "runtime_keys.txt"))
        options.runtimeKeys.push_back(key);
    options.codeFilesShown = "tools/content-check/code_files.txt";
    options.codeFiles = listFile(lists / "code_files.txt");
    content_check::Report report = content_check::checkContent(options);

    int accepted = 0;
    if (!arguments.knownMissing.empty()) {
        content_check::Report listProblems;
        const auto relative = arguments.knownMissing.lexically_relative(arguments.source).generic_string();
        const std::string shown =
            relative.empty() || relative.starts_with("..") ? arguments.knownMissing.string() : relative;
        const auto list = content_check::KnownMissing::read(arguments.knownMissing, shown, listProblems);
        report = list.filter(report, accepted);
        for (const auto& issue : listProblems.issues())
            report.add(issue.file, issue.line, issue.rule, issue.message);
    }
    for (const auto& issue : report.issues())
        std::cout << content_check::format(issue) << "\n";
    std::cout << report.issues().size() << " problems";
    if (accepted > 0) std::cout << " (" << accepted << " references to known missing files accepted)";
    std::cout << "\n";
    return report.issues().empty() ? 0 : 1;
}

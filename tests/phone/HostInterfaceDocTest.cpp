// docs/host-interface.md cannot drift from the code: its tables of native
// entry points, host calls and native callbacks must be exactly what the Java
// host's compiled classes declare (read with javap) and what libpomeline.so
// exports (tests/phone/exports.txt, itself checked against the library).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>

namespace {

// One method as both sides spell it. All four fields count, so an overload, or a method that
// turned from static to instance, is a different member.
struct Member {
    std::string hostClass; ///< path below the host package ("share/Twitter")
    std::string method;
    std::string signature;
    std::string kind; ///< static, instance or native
    // Compares the fields in the order of declaration. The sets below and std::set_difference rely
    // on this one ordering.
    auto operator<=>(const Member&) const = default;
};

std::string describe(const std::set<Member>& members) {
    std::string text;
    for (const Member& member : members)
        text += "  " + member.hostClass + " " + member.method + " " + member.signature + " " + member.kind + "\n";
    return text.empty() ? "  (none)\n" : text;
}

std::set<Member> documentedMembers() {
    std::ifstream document(std::string(POMELINE_SOURCE_DIR) + "/docs/host-interface.md");
    // A row must fill the whole line: three cells in backquotes, then one of the three kinds.
    // Headings, separator lines and prose do not match and are passed over.
    static const std::regex row(R"(^\| `([^`]+)` \| `([^`]+)` \| `([^`]+)` \| (static|instance|native) \|$)");
    std::set<Member> members;
    std::smatch match;
    for (std::string line; std::getline(document, line);)
        if (std::regex_match(line, match, row)) members.insert({match[1], match[2], match[3], match[4]});
    return members;
}

/// Every method the Java host's classes declare for the game: public ones and natives.
std::set<Member> compiledMembers() {
    // Lists the class files, has javap print them all in one run, and reads its output line by
    // line. A class line sets the current class, a method line the current method, and the
    // descriptor line after it completes the member.
    const std::string classes = POMELINE_JAVA_HOST_CLASSES;
    const std::string packagePath = std::regex_replace(std::string(POMELINE_HOST_PACKAGE), std::regex("\\."), "/");
    std::string names;
    // Throws if the package folder does not exist, which fails the test instead of comparing
    // against nothing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(classes + "/" + packagePath)) {
        const std::string path = entry.path().string();
        // A dollar sign marks a nested or anonymous class, which is left out.
        if (entry.path().extension() != ".class" || path.find('$') != std::string::npos) continue;
        // Cuts off the folder with its slash and the six characters of ".class", hence the 7. With
        // classes "out", the path "out/a/B.class" has 13 characters, so 3 are taken from position
        // 4: "a/B".
        std::string name = path.substr(classes.size() + 1, path.size() - classes.size() - 7);
        names += " " + std::regex_replace(name, std::regex("/"), ".");
    }
    // -s prints the descriptors, and -p includes members that are not public, without which
    // private natives would be missed.
    FILE* output =
        popen(("'" + std::string(POMELINE_JAVAP_EXECUTABLE) + "' -s -p -cp '" + classes + "'" + names).c_str(), "r");
    std::set<Member> members;
    // With no output to read, the empty set makes every documented method show up as missing, so
    // the test fails.
    if (!output) return members;
    static const std::regex classLine(R"(^(?:public )?(?:final )?class ([\w.]+) )");
    // The first group takes the modifiers, leaving the last word before the name as the return
    // type. Constructors do not match, because javap prints them under their qualified name, whose
    // dots \w excludes.
    static const std::regex methodLine(R"(^  ([\w ]*?)[\w.\[\]$]+ (\w+)\(.*\);$)");
    static const std::regex descriptorLine(R"(^    descriptor: (\S+)$)");
    const std::string prefix = std::string(POMELINE_HOST_PACKAGE) + ".";
    std::string hostClass;
    std::string modifiers;
    std::string method;
    char buffer[4096];
    std::smatch match;
    while (std::fgets(buffer, sizeof buffer, output)) {
        std::string line(buffer);
        // std::fgets keeps the newline, and the method and descriptor patterns must match the
        // whole line.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (std::regex_search(line, match, classLine)) {
            // Brings the name into the document's form: the package prefix goes and dots become
            // slashes, as in "share/Twitter".
            hostClass = std::regex_replace(std::string(match[1]).substr(prefix.size()), std::regex("\\."), "/");
        } else if (std::regex_match(line, match, methodLine)) {
            // The leading space lets the first modifier be found as a whole word too: "public
            // static " becomes " public static ".
            modifiers = " " + std::string(match[1]);
            method = match[2];
        } else if (std::regex_match(line, match, descriptorLine) && !method.empty()) {
            const bool isNative = modifiers.find(" native ") != std::string::npos;
            const bool isPublic = modifiers.find(" public ") != std::string::npos;
            const bool isStatic = modifiers.find(" static ") != std::string::npos;
            // Object's own methods (a view's description) are not the game's to call.
            const bool fromObject = method == "toString" || method == "equals" || method == "hashCode";
            // Natives count whatever their visibility, since the library has to supply them.
            // "native" also wins over "static" as the kind.
            if (isNative || (isPublic && !fromObject))
                members.insert({hostClass, method, match[1], isNative ? "native" : isStatic ? "static" : "instance"});
            // Fields and constructors have descriptor lines too. Without this reset, theirs would
            // be recorded under the previous method's name.
            method.clear();
        }
    }
    pclose(output);
    return members;
}

// Blank lines and # comments are skipped. So is JNI_OnLoad, which the Java runtime calls when it
// loads the library and which no class declares as a method.
std::set<std::string> exportedEntryPoints() {
    std::ifstream list(std::string(POMELINE_SOURCE_DIR) + "/tests/phone/exports.txt");
    std::set<std::string> names;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line.front() != '#' && line != "JNI_OnLoad") names.insert(line);
    return names;
}

TEST(HostInterfaceDocTest, TheDocumentedClassesDeclareExactlyTheDocumentedMethods) {
    const std::set<Member> documented = documentedMembers();
    // An unreadable document also yields an empty set, so this stops before the comparison.
    ASSERT_FALSE(documented.empty()) << "no table rows found in docs/host-interface.md";
    std::set<std::string> documentedClasses;
    for (const Member& member : documented)
        documentedClasses.insert(member.hostClass);
    std::set<Member> compiled;
    std::set<Member> undocumentedNatives;
    // Classes the document does not mention may have public methods of their own, but a native
    // method in one of them is still reported.
    for (const Member& member : compiledMembers()) {
        if (documentedClasses.count(member.hostClass)) {
            compiled.insert(member);
        } else if (member.kind == "native") {
            undocumentedNatives.insert(member);
        }
    }
    std::set<Member> missing;
    std::set<Member> extra;
    // Both inputs must be sorted by the same ordering, which std::set provides. The difference is
    // taken in both directions, so a renamed method appears once in each list.
    std::set_difference(documented.begin(), documented.end(), compiled.begin(), compiled.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(compiled.begin(), compiled.end(), documented.begin(), documented.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_TRUE(missing.empty()) << "documented but not in the Java host:\n" << describe(missing);
    EXPECT_TRUE(extra.empty()) << "in the Java host but not documented:\n" << describe(extra);
    EXPECT_TRUE(undocumentedNatives.empty()) << "native methods of undocumented classes:\n"
                                             << describe(undocumentedNatives);
}

// Class and method are joined the way the export list spells them: "share/Twitter" with a method
// "open" would give "share_Twitter_open". The signature is left out, so overloads share one name.
// Comparing for equality catches a missing export as well as an undocumented one.
TEST(HostInterfaceDocTest, EveryExportedEntryPointIsADocumentedNativeMethod) {
    std::set<std::string> documentedNatives;
    for (const Member& member : documentedMembers())
        if (member.kind == "native")
            documentedNatives.insert(std::regex_replace(member.hostClass, std::regex("/"), "_") + "_" + member.method);
    EXPECT_EQ(documentedNatives, exportedEntryPoints());
}

} // namespace

/*
 * Turns a failed node lookup into one readable log line. reportFailedLookup() describes the root,
 * enters root and path into a set that lives as long as the process, and logs only when that pair
 * is new.
 */
#include "engine/ui/NodeLookup.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/base/Log.h"

namespace engine::lookup_detail {

namespace {

std::string readableTypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free. If it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::string describeRoot(const Node* root) {
    if (!root) return "(no root)";
    if (!root->getLayoutName().empty()) return "layout '" + root->getLayoutName() + "'";
    return "node '" + root->getName() + "'";
}

} // namespace

void reportFailedLookup(const Node* root, std::string_view path, const Node* found, const char* wanted) {
    static std::unordered_set<std::string> reported;
    const std::string where = describeRoot(root);
    // The wanted type is not part of the key, so a later lookup of the same path for another type
    // stays silent. The line break keeps root and path apart.
    if (!reported.insert(where + '\n' + std::string(path)).second) return;
    std::string line = where + ": ";
    if (!root) {
        line += "lookup of '" + std::string(path) + "' without a root";
    } else if (!found) {
        line += "no node at '" + std::string(path) + "'";
    } else {
        line += "node '" + std::string(path) + "' is a " + std::string(found->getTypeName()) + ", not a " +
                readableTypeName(wanted);
    }
    logError(line);
}

} // namespace engine::lookup_detail

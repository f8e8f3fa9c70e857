/*
 * Keeps the call stacks of a thread's allocations in a fixed static table and later prints them
 * grouped by identical stack. start() or resume() sets a budget in `wanted`, and the allocation
 * hook calls record(), which spends one unit of it per stored stack. The table and `stackCount`
 * are shared by the process, while the budget and the re-entry flag belong to each thread. print()
 * turns return addresses into module offsets and has addr2line name them, module by module. Call
 * stop() before print(), since printing allocates and would add stacks to the table it is reading.
 */
#include "tests/support/AllocationTrace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMostStacks = 4096;
// Includes the two hook frames, so at most 26 callers of an allocation are printed and deeper ones
// are cut off.
constexpr int kDepth = 28;
/// The recorder and the allocator's own frame at the top of every stack.
constexpr int kHookFrames = 2;

struct Stack {
    std::array<void*, kDepth> frames{};
    int depth = 0;
    std::size_t bytes = 0;
};

// Static storage: recording inside the allocator allocates nothing. One thread traces at a time.
Stack stacks[kMostStacks];
int stackCount = 0;
thread_local int wanted = 0;
thread_local bool inRecorder = false;

struct Frame {
    std::string module;
    std::uintptr_t offset = 0;
};

/// The module of a return address and the offset of its call instruction in it.
Frame frameOf(void* address) {
    // A return address points just past its call, which may already belong to the next source line
    // or function; one byte back lies inside the call. After a five-byte call at 0x1000, 0x1005
    // becomes 0x1004.
    const auto call = reinterpret_cast<std::uintptr_t>(address) - 1;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(call), &info) == 0 || !info.dli_fname) return {"?", call};
    return {info.dli_fname, call - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

/// "function at file:line" for each offset of `module`, inlined callers on lines of their own.
std::map<std::uintptr_t, std::string> describe(const std::string& module, const std::vector<std::uintptr_t>& offsets) {
    std::map<std::uintptr_t, std::string> found;
    std::string command = "addr2line -a -f -C -i -p -e '" + module + "'";
    for (const std::uintptr_t offset : offsets) {
        char hex[24];
        std::snprintf(hex, sizeof hex, " 0x%jx", static_cast<std::uintmax_t>(offset));
        command += hex;
    }
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return found;
    char line[4096];
    std::uintptr_t current = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("0x", 0) == 0) {
            const std::size_t colon = text.find(": ");
            // Parsing drops addr2line's zero padding, so the key equals the offset that was asked
            // for: "0x0000000000001139: main at a.cpp:12" gives key 0x1139 and text "main at
            // a.cpp:12".
            current = static_cast<std::uintptr_t>(std::stoull(text.substr(0, colon), nullptr, 16));
            found[current] = colon == std::string::npos ? text : text.substr(colon + 2);
        } else {
            found[current] += "\n        " + text;
        }
    }
    pclose(pipe);
    return found;
}

} // namespace

namespace allocation_trace {

void start(int allocations) {
    stackCount = 0;
    resume(allocations);
}

// Replaces what is left of the budget instead of adding to it. The clamp keeps record() inside the
// array: with 4000 stacks stored, a request for 200 sets 96, and a negative one sets 0.
void resume(int allocations) { wanted = std::clamp(allocations, 0, kMostStacks - stackCount); }

void stop() { wanted = 0; }

int recorded() { return stackCount; }

void record(std::size_t bytes) {
    if (wanted <= 0 || inRecorder) return;
    // Raised before anything that may allocate: such an allocation re-enters record() through the
    // hook and must return at once instead of recursing.
    inRecorder = true;
    // The first backtrace loads the unwinder, which allocates: that allocation is not recorded.
    static const bool warm = [] {
        void* frames[4];
        return backtrace(frames, 4) > 0;
    }();
    (void)warm;
    --wanted;
    Stack& stack = stacks[stackCount++];
    stack.depth = backtrace(stack.frames.data(), kDepth);
    stack.bytes = bytes;
    inRecorder = false;
}

void print(std::FILE* out) {
    struct Group {
        int count = 0;
        std::size_t bytes = 0;
    };
    std::map<std::vector<void*>, Group> groups;
    for (int i = 0; i < stackCount; ++i) {
        const Stack& stack = stacks[i];
        // A stack shorter than the hook frames gives an empty key instead of a range that runs
        // backwards.
        const int first = std::min(kHookFrames, stack.depth);
        Group& group = groups[std::vector<void*>(stack.frames.begin() + first, stack.frames.begin() + stack.depth)];
        ++group.count;
        group.bytes += stack.bytes;
    }
    std::map<std::string, std::vector<std::uintptr_t>> offsetsByModule;
    for (const auto& [frames, group] : groups)
        for (void* address : frames) {
            const Frame frame = frameOf(address);
            offsetsByModule[frame.module].push_back(frame.offset);
        }
    std::map<std::string, std::map<std::uintptr_t, std::string>> names;
    for (auto& [module, offsets] : offsetsByModule) {
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        names[module] = describe(module, offsets);
    }
    std::vector<std::pair<const std::vector<void*>*, Group>> sorted;
    for (const auto& [frames, group] : groups)
        sorted.emplace_back(&frames, group);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    std::fprintf(out, "%d allocations recorded, %zu call stacks\n", stackCount, sorted.size());
    for (const auto& [frames, group] : sorted) {
        std::fprintf(out, "\n%d allocations, %zu bytes:\n", group.count, group.bytes);
        for (void* address : *frames) {
            const Frame frame = frameOf(address);
            const auto& known = names[frame.module];
            const auto name = known.find(frame.offset);
            // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is
            // kept.
            const std::string module = frame.module.substr(frame.module.rfind('/') + 1);
            std::fprintf(out, "    %s (%s+0x%jx)\n", name != known.end() ? name->second.c_str() : "?", module.c_str(),
                         static_cast<std::uintmax_t>(frame.offset));
        }
    }
}

} // namespace allocation_trace

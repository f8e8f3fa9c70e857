#pragma once
// What every harness shares: a private folder in memory that comes first in
// the resource search paths (inputs are written there under the names the
// game reads), the shipped content behind it, a writable path with its own
// store, a fixed clock, and a silent log so the fuzzer's output stays readable.

#include <string>
#include <string_view>

namespace fuzz {

class FuzzSandbox {
public:
    /// The process-wide sandbox, set up on first use.
    static FuzzSandbox& get();

    /// Writes `content` as the resource `name` ("data/flow.csv"), replacing what was there.
    void writeResource(std::string_view name, std::string_view content) const;
    /// Removes a resource written before, so the shipped one is read again.
    void removeResource(std::string_view name) const;
    const std::string& getFolder() const { return folder_; }

private:
    FuzzSandbox();
    std::string folder_;
};

} // namespace fuzz

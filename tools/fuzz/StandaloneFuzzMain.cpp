// Runs a harness over files instead of under libFuzzer: every argument is a
// file or a folder of files, each given to the harness once. The normal build
// uses it so that the harnesses keep compiling with the code they feed, and so
// that CTest replays the seed corpus and every input a fuzz run once found.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {

void runFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    int inputs = 0;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path path = argv[index];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                runFile(entry.path());
                ++inputs;
            }
        } else if (std::filesystem::is_regular_file(path)) {
            runFile(path);
            ++inputs;
        }
    }
    std::cout << argv[0] << ": " << inputs << " inputs ran\n";
    return 0;
}

// The development server's request heads, as they arrive on a connection.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/devserver/RequestHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(bytes), size);
    devserver::ServerRequest request;
    std::size_t bodyLength = 0;
    if (devserver::parseRequestHead(head, 1024 * 1024, request, bodyLength) && bodyLength > 1024 * 1024) {
        __builtin_trap();
    }
    return 0;
}

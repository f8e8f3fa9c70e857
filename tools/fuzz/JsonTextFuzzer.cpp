// The shared JSON readers behind the server's replies (account and login),
// "SaveData", the manifests, layouts and language files: whatever arrives,
// they answer with a value or an error, never an exception or a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    picojson::value reply;
    if (engine::parseJsonText(text, reply, error) && reply.is<picojson::object>()) {
        // Read as the login reply handlers read it.
        (void)reply.get("status").is<bool>();
        const picojson::value& data = reply.get("data");
        if (data.is<picojson::object>()) (void)data.get("count").is<double>();
        (void)reply.serialize();
    }
    picojson::value whole;
    (void)engine::parseJsonText(text, whole, error, engine::OutOfRangeNumber::Fail);
    rapidjson::Document document;
    (void)engine::parseJsonDocument(text, document, error);
    return 0;
}

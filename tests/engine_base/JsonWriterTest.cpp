// The JSON writer against picojson's own compact serialize(): stored texts
// must keep every byte they had.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/json/JsonText.h"
#include "engine/json/JsonWriter.h"

namespace {

// Builds 259 bytes: 1 to 255, then zero, then "end". The letters after the zero byte show whether
// a writer stops there, as at the end of a C string.
std::string everyByte() {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes + std::string(1, '\0') + "end";
}

// Object keys come out in std::map order, by bytes, so "10" is written before "2", and the empty
// key comes first in its object. The value of "b/c" is itself JSON text, so its quotes and
// backslash have to be escaped once more.
picojson::value nested() {
    picojson::object inner;
    inner["b/c"] = picojson::value(R"({"x":"y\"z"})");
    inner["a"] = picojson::value(picojson::array{picojson::value(), picojson::value(true), picojson::value(false)});
    inner[""] = picojson::value(picojson::object{});
    picojson::object outer;
    outer["10"] = picojson::value(std::int64_t{10});
    outer["2"] = picojson::value(inner);
    outer["list"] = picojson::value(picojson::array{picojson::value(picojson::array{}), picojson::value("ねむい")});
    return picojson::value(outer);
}

TEST(JsonWriterTest, WritesTheBytesOfPicojsonsCompactSerialize) {
    // Whole numbers appear both as int64 and as double, two separate number types in picojson.
    // 9007199254740992 is 2^53, the point past which doubles no longer hold every integer.
    const picojson::value cases[] = {
        picojson::value(),
        picojson::value(true),
        picojson::value(false),
        picojson::value(std::int64_t{0}),
        picojson::value(std::int64_t{-1}),
        picojson::value(std::numeric_limits<std::int64_t>::min()),
        picojson::value(std::numeric_limits<std::int64_t>::max()),
        picojson::value(0.0),
        picojson::value(-0.0),
        picojson::value(1.5),
        picojson::value(-123456.0),
        picojson::value(0.1),
        picojson::value(1e300),
        picojson::value(-2.5e-300),
        picojson::value(9007199254740992.0),
        picojson::value(9007199254740991.0),
        picojson::value(std::string()),
        picojson::value(everyByte()),
        picojson::value("data/story/story_00.csv"),
        picojson::value(picojson::array{}),
        picojson::value(picojson::object{}),
        nested(),
    };
    for (const picojson::value& value : cases)
        EXPECT_EQ(engine::writeJson(value), value.serialize()) << value.serialize();
    EXPECT_EQ(engine::writeJson(nested().get<picojson::object>()), nested().serialize());
}

TEST(JsonWriterTest, ParsedTextIsWrittenBackAsPicojsonWouldWriteIt) {
    const char* texts[] = {
        R"({"a":1,"b":[1.25,-3,"x\u0001y\/z"],"c":{"d":null,"e":1e-7},"\u00e9":"\ud83d\ude00"})",
        R"([12345678901234567890,-0.0,3.14159265358979,"\"quoted\" \\ back"])",
    };
    for (const char* text : texts) {
        picojson::value value;
        std::string error;
        ASSERT_TRUE(engine::parseJsonText(text, value, error)) << error;
        EXPECT_EQ(engine::writeJson(value), value.serialize()) << text;
    }
}

} // namespace

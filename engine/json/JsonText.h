#pragma once
// Reading JSON from files, the store and the network without letting bad
// text throw or exhaust the stack: nesting deeper than kMaxJsonDepth is a
// parse failure like any other, a number out of range for a double is a bad
// value of its member.

#include <picojson.h>
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Deeper than any file of the game needs; far below what the stack holds.
inline constexpr unsigned kMaxJsonDepth = 200;

/// Parses the whole of `text` as one JSON value (trailing white space
/// allowed). A number beyond a double's range reads as null, so only the
/// member holding it fails the caller's type check, or (OutOfRangeNumber::Fail,
/// for texts that must be whole) fails the parse. On failure returns false,
/// fills `error` and leaves `value` null.
enum class OutOfRangeNumber { ReadAsNull, Fail };
bool parseJsonText(std::string_view text, picojson::value& value, std::string& error,
                   OutOfRangeNumber outOfRange = OutOfRangeNumber::ReadAsNull);

/// Forwards parse events to the document, refusing nesting deeper than the limit.
template <class Handler> class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(Handler& target) : target_(target) {}
    bool Null() { return target_.Null(); }
    bool Bool(bool b) { return target_.Bool(b); }
    bool Int(int i) { return target_.Int(i); }
    bool Uint(unsigned u) { return target_.Uint(u); }
    bool Int64(std::int64_t i) { return target_.Int64(i); }
    bool Uint64(std::uint64_t u) { return target_.Uint64(u); }
    bool Double(double d) { return target_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return target_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return target_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return target_.Key(text, length, copy); }
    bool StartObject() { return enter() && target_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return --depth_, target_.EndObject(members); }
    bool StartArray() { return enter() && target_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return --depth_, target_.EndArray(elements); }
    bool tooDeep() const { return tooDeep_; }

private:
    bool enter() {
        tooDeep_ = ++depth_ > kMaxJsonDepth;
        return !tooDeep_;
    }
    Handler& target_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
};

/// Parses `text` into `document` with RapidJSON's iterative parser (no
/// recursion) and the depth limit. On failure returns false with a one-line
/// `error` naming the byte offset (also given in `errorOffset`), and leaves
/// `document` null.
template <unsigned kFlags = rapidjson::kParseDefaultFlags>
bool parseJsonDocument(std::string_view text, rapidjson::Document& document, std::string& error,
                       std::size_t* errorOffset = nullptr) {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    rapidjson::Reader reader;
    bool tooDeep = false;
    const auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler<rapidjson::Document> handler(target);
        const bool parsed = reader.Parse<kFlags | rapidjson::kParseIterativeFlag>(input, handler);
        tooDeep = handler.tooDeep();
        return parsed;
    };
    document.SetNull();
    document.Populate(generate);
    if (!reader.HasParseError()) return true;
    error = tooDeep ? "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"
                    : rapidjson::GetParseError_En(reader.GetParseErrorCode());
    error += " at byte " + std::to_string(reader.GetErrorOffset());
    if (errorOffset) *errorOffset = reader.GetErrorOffset();
    document.SetNull();
    return false;
}

} // namespace engine

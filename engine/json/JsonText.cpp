#include "engine/json/JsonText.h"

#include <cctype>
#include <cmath>
#include <exception>

namespace engine {

namespace {

/// picojson's parse context with two faults mended: a number beyond a
/// double's range makes picojson's value throw, so it reads as null (the
/// caller's type check then fails for that member alone); and picojson never
/// counts objects against its depth limit, so a deep nest of objects would
/// exhaust the stack.
class TolerantParseContext {
public:
    TolerantParseContext(picojson::value* out, std::size_t depthLeft, OutOfRangeNumber outOfRange, bool& sawOutOfRange)
        : out_(out), depthLeft_(depthLeft), outOfRange_(outOfRange), sawOutOfRange_(sawOutOfRange) {}
    TolerantParseContext(const TolerantParseContext&) = delete;
    TolerantParseContext& operator=(const TolerantParseContext&) = delete;

    bool set_null() { return *out_ = picojson::value(), true; }
    bool set_bool(bool b) { return *out_ = picojson::value(b), true; }
    bool set_int64(std::int64_t i) { return *out_ = picojson::value(i), true; }
    bool set_number(double f) {
        if (std::isfinite(f)) return *out_ = picojson::value(f), true;
        sawOutOfRange_ = true;
        *out_ = picojson::value();
        return outOfRange_ == OutOfRangeNumber::ReadAsNull;
    }
    template <typename Iter> bool parse_string(picojson::input<Iter>& in) {
        *out_ = picojson::value(picojson::string_type, false);
        return picojson::_parse_string(out_->get<std::string>(), in);
    }
    bool parse_array_start() { return enter(picojson::array_type); }
    template <typename Iter> bool parse_array_item(picojson::input<Iter>& in, std::size_t) {
        picojson::array& array = out_->get<picojson::array>();
        array.emplace_back();
        TolerantParseContext element(&array.back(), depthLeft_, outOfRange_, sawOutOfRange_);
        return picojson::_parse(element, in);
    }
    bool parse_array_stop(std::size_t) { return ++depthLeft_, true; }
    bool parse_object_start() { return enter(picojson::object_type); }
    template <typename Iter> bool parse_object_item(picojson::input<Iter>& in, const std::string& key) {
        TolerantParseContext member(&out_->get<picojson::object>()[key], depthLeft_, outOfRange_, sawOutOfRange_);
        return picojson::_parse(member, in);
    }
    bool parse_object_stop() { return ++depthLeft_, true; }

private:
    bool enter(int type) {
        if (depthLeft_ == 0) return false;
        --depthLeft_;
        *out_ = picojson::value(type, false);
        return true;
    }

    picojson::value* out_;
    std::size_t depthLeft_;
    OutOfRangeNumber outOfRange_;
    bool& sawOutOfRange_;
};

} // namespace

bool parseJsonText(std::string_view text, picojson::value& value, std::string& error, OutOfRangeNumber outOfRange) {
    error.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* stop = begin;
    try {
        bool sawOutOfRange = false;
        TolerantParseContext context(&value, kMaxJsonDepth, outOfRange, sawOutOfRange);
        stop = picojson::_parse(context, begin, end, &error);
        if (sawOutOfRange && outOfRange == OutOfRangeNumber::Fail) error = "a number beyond a double's range";
        // picojson quotes the rest of the line; one log line needs only its start.
        constexpr std::size_t kQuotedBytes = 80;
        if (error.size() > kQuotedBytes) error = error.substr(0, kQuotedBytes) + "...";
    } catch (const std::exception& exception) {
        // Memory running out on a huge text is a failure of that text alone.
        error = std::string("cannot be read: ") + exception.what();
    }
    if (error.empty()) {
        for (; stop != end; ++stop) {
            if (!std::isspace(static_cast<unsigned char>(*stop))) {
                error = "trailing bytes after the JSON value";
                break;
            }
        }
    }
    if (error.empty()) return true;
    value = picojson::value();
    return false;
}

} // namespace engine

#pragma once
// Compact JSON text written straight into one growing buffer: the bytes are
// exactly those of picojson's compact serialize() (members in key order, '/'
// escaped, control bytes as \u00xx), so stored texts keep their form, without
// its character-by-character appends and printf for every number.

#include <picojson.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Appends `value` as compact JSON to `out`.
void appendJson(std::string& out, const picojson::value& value);

/// Appends `text` as a quoted, escaped JSON string to `out`.
void appendJsonString(std::string& out, std::string_view text);

/// Appends `number` in decimal to `out`.
void appendJsonInteger(std::string& out, std::int64_t number);

/// `value` as compact JSON text.
std::string writeJson(const picojson::value& value);
std::string writeJson(const picojson::object& object);

} // namespace engine

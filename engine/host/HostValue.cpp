/*
 * Turns a JNI signature into a list of kinds and checks values against it. The parser walks the
 * text with one position that readType advances past each type. The parsed signature then judges
 * arguments before a call and the result after it, both through fitsHostType, so the rules for
 * null live in one place.
 */
#include "engine/host/HostValue.h"

namespace engine {
namespace {

constexpr std::string_view stringClass = "Ljava/lang/String;";

// Reads one type at `position` and moves past it; nothing for a kind the
// contract does not carry.
std::optional<HostType> readType(std::string_view signature, std::size_t& position) {
    if (position >= signature.size()) return std::nullopt;
    switch (signature[position]) {
    case 'V':
        ++position;
        return HostType::Void;
    case 'Z':
        ++position;
        return HostType::Bool;
    case 'I':
        ++position;
        return HostType::Int;
    case 'F':
        ++position;
        return HostType::Float;
    case 'L': {
        // In "(Ljava/lang/String;)V" position is 1 and end is 18, so 18 characters are compared
        // and reading resumes at the closing parenthesis. An empty name, "L;", is refused.
        std::size_t end = signature.find(';', position);
        if (end == std::string_view::npos || end == position + 1) return std::nullopt;
        bool isString = signature.substr(position, end + 1 - position) == stringClass;
        position = end + 1;
        return isString ? HostType::String : HostType::Object;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<HostSignature> HostSignature::parse(std::string_view signature) {
    if (signature.empty() || signature.front() != '(') return std::nullopt;
    HostSignature parsed;
    std::size_t position = 1;
    while (position < signature.size() && signature[position] != ')') {
        std::optional<HostType> type = readType(signature, position);
        // Void is valid only as a result, so "(V)V" fails here.
        if (!type || *type == HostType::Void) return std::nullopt;
        parsed.parameters.push_back(*type);
    }
    if (position >= signature.size()) return std::nullopt;
    ++position;
    std::optional<HostType> result = readType(signature, position);
    // Leftover text is refused: "()VI" reads V and stops at 3 of 4 characters.
    if (!result || position != signature.size()) return std::nullopt;
    parsed.result = *result;
    return parsed;
}

// Kinds match exactly, without conversion: an int does not fit Float. Only the held alternative is
// tested, so a null HostObjectPtr still fits Object.
bool fitsHostType(const HostValue& value, HostType type) {
    switch (type) {
    case HostType::Void:
        return std::holds_alternative<HostNull>(value);
    case HostType::Bool:
        return std::holds_alternative<bool>(value);
    case HostType::Int:
        return std::holds_alternative<int>(value);
    case HostType::Float:
        return std::holds_alternative<float>(value);
    case HostType::String:
        return std::holds_alternative<std::string>(value) || std::holds_alternative<HostNull>(value);
    case HostType::Object:
        return std::holds_alternative<HostObjectPtr>(value) || std::holds_alternative<HostNull>(value);
    }
    return false;
}

bool HostSignature::accepts(std::span<const HostValue> arguments) const {
    if (arguments.size() != parameters.size()) return false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!fitsHostType(arguments[i], parameters[i])) return false;
    }
    return true;
}

bool HostSignature::returns(const HostValue& value) const { return fitsHostType(value, result); }

} // namespace engine

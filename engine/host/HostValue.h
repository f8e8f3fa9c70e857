#pragma once
// Values that cross the bridge to the host application, and the signature
// rules both bridge backends check them against.
//
// A JNI signature such as "(ILjava/lang/String;Z)V" names the kinds the
// method takes and returns. Arguments map to kinds as follows:
//   I -> int, Z -> bool, F -> float,
//   Ljava/lang/String; -> std::string (UTF-8) or HostNull,
//   any other L...; -> HostObjectPtr (may be null) or HostNull.
// Other JNI types (long, double, arrays) are not part of the host contract
// and make a signature unusable.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// A host object kept alive by the library (an ad view, an ad module). The
/// backend that made it releases it when the last pointer goes away.
class HostObject {
public:
    virtual ~HostObject() = default;
};
using HostObjectPtr = std::shared_ptr<HostObject>;

/// Java null for a string or object argument; also the result of a void method.
struct HostNull {
    bool operator==(const HostNull&) const = default;
};

using HostValue = std::variant<HostNull, bool, int, float, std::string, HostObjectPtr>;

enum class HostType { Void, Bool, Int, Float, String, Object };

/// A parsed JNI method signature.
struct HostSignature {
    std::vector<HostType> parameters;
    HostType result = HostType::Void;

    /// Nothing when `signature` is malformed or uses a kind outside the contract.
    static std::optional<HostSignature> parse(std::string_view signature);

    /// True when `arguments` fit the parameters one by one.
    bool accepts(std::span<const HostValue> arguments) const;
    /// True when `value` is a valid result of this signature.
    bool returns(const HostValue& value) const;
};

/// Whether `value` may be passed where `type` is expected.
bool fitsHostType(const HostValue& value, HostType type);

} // namespace engine

/*
 * Turns the members of a parsed JSON object into typed optional values. Each typed getter looks
 * its key up with find, checks the JSON type and converts the value. An absent key gives nothing
 * silently, while an unusable value also goes through wrongType and warn into the log. Callers
 * therefore need one fallback for both cases. The only state is the layout's name, used in log
 * lines; the Value pointers handed out point into the caller's document and own nothing.
 */
#include "engine/ui/LayoutReader.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine::ui {
namespace {

// The result fits a byte only because color passes exactly two digits; with more, the final cast
// would drop the high bits. One character that is no hex digit rejects the whole channel.
std::optional<uint8_t> hexChannel(std::string_view two) {
    int value = 0;
    for (const char c : two) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up by one hex place: "3f" gives 3, then 3 * 16 + 15 =
        // 63.
        value = value * 16 + digit;
    }
    return static_cast<uint8_t>(value);
}

// Rounds first, then clamps: 12.6 becomes 13, -5 becomes 0 and 300 becomes 255. The bounds are
// long because std::lround returns long and std::clamp needs one common type.
uint8_t clampByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The numbers of an array of exactly `count` numbers.
bool numbers(const rapidjson::Value& value, size_t count, double* out) {
    // The size check comes before any write, so `out` needs room for `count` values and no more.
    if (!value.IsArray() || value.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        // Earlier elements may already be written when this fails, so `out` counts only after a
        // true result.
        if (!value[i].IsNumber()) return false;
        out[i] = value[i].GetDouble();
    }
    return true;
}

}  // namespace

void LayoutReader::warn(const std::string& at, const std::string& message) const {
    log("layout %s: %s: %s", m_what.c_str(), at.c_str(), message.c_str());
}

// The message promises a default, but nothing here supplies one: the getter returns nothing and
// its caller has to fill in the value.
void LayoutReader::wrongType(const std::string& at, const char* key, const char* expected) const {
    warn(at, std::string("\"") + key + "\" should be " + expected + "; the default is used");
}

// The type check comes first because RapidJSON's FindMember may be called only on objects. A key
// whose value is JSON null counts as present, so the getters report it as a wrong type.
const LayoutReader::Value* LayoutReader::find(const Value& object, const char* key) const {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::optional<bool> LayoutReader::boolean(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    if (value->IsBool()) return value->GetBool();
    wrongType(at, key, "true or false");
    return std::nullopt;
}

std::optional<int> LayoutReader::integer(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    // IsInt is about how the number is stored: 3.0 is parsed as a double and fails, as does
    // 3000000000, which does not fit an int.
    if (value->IsInt()) return value->GetInt();
    wrongType(at, key, "a whole number");
    return std::nullopt;
}

std::optional<float> LayoutReader::number(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    // IsNumber takes whole numbers as well, and GetDouble converts them, so 5 and 5.5 both work.
    if (value->IsNumber()) return static_cast<float>(value->GetDouble());
    wrongType(at, key, "a number");
    return std::nullopt;
}

std::optional<std::string> LayoutReader::string(const Value& object, const char* key,
                                                const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    if (value->IsString()) return std::string(value->GetString(), value->GetStringLength());
    wrongType(at, key, "a string");
    return std::nullopt;
}

std::optional<Vec2> LayoutReader::pair(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    double v[2];
    if (numbers(*value, 2, v)) return Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
    wrongType(at, key, "[x, y]");
    return std::nullopt;
}

std::optional<Rect> LayoutReader::rect(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    double v[4];
    if (numbers(*value, 4, v)) {
        return Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                    static_cast<float>(v[3]));
    }
    wrongType(at, key, "[x, y, width, height]");
    return std::nullopt;
}

std::optional<Color3B> LayoutReader::color(const Value& object, const char* key,
                                           const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    double v[3];
    // The array form is tried first; numbers fails without logging, so a string simply goes on to
    // the next test. Channels are rounded and clamped, not rejected: [300, -5, 12.6] gives 255, 0,
    // 13.
    if (numbers(*value, 3, v)) return Color3B{clampByte(v[0]), clampByte(v[1]), clampByte(v[2])};
    // The length test makes both the first character and the six-digit view safe to read. Short
    // forms such as "#fff" fail here.
    if (value->IsString() && value->GetStringLength() == 7 && value->GetString()[0] == '#') {
        const std::string_view hex(value->GetString() + 1, 6);
        const auto r = hexChannel(hex.substr(0, 2));
        const auto g = hexChannel(hex.substr(2, 2));
        const auto b = hexChannel(hex.substr(4, 2));
        // "#ff8000" gives 255, 128, 0. A bad digit in any channel falls through to the one warning
        // below.
        if (r && g && b) return Color3B{*r, *g, *b};
    }
    wrongType(at, key, "\"#rrggbb\" or [r, g, b]");
    return std::nullopt;
}

std::optional<uint8_t> LayoutReader::byte(const Value& object, const char* key, const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    // A number out of range is clamped without a warning; only a value that is no number is
    // logged.
    if (value->IsNumber()) return clampByte(value->GetDouble());
    wrongType(at, key, "a number from 0 to 255");
    return std::nullopt;
}

std::optional<size_t> LayoutReader::choice(const Value& object, const char* key,
                                           std::span<const std::string_view> names,
                                           const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return std::nullopt;
    if (value->IsString()) {
        const std::string_view text(value->GetString(), value->GetStringLength());
        // The match is exact, including case. The result is a position in `names`, so the order of
        // that list must agree with what the caller maps the index to.
        const auto it = std::find(names.begin(), names.end(), text);
        if (it != names.end()) return static_cast<size_t>(it - names.begin());
    }
    // Reached both by a value that is no string and by a string not in the list, so the log shows
    // the accepted names in either case.
    std::string expected = "one of";
    for (const auto& name : names) {
        expected += " \"" + std::string(name) + "\"";
    }
    wrongType(at, key, expected.c_str());
    return std::nullopt;
}

const LayoutReader::Value* LayoutReader::object(const Value& object, const char* key,
                                                const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return nullptr;
    if (value->IsObject()) return value;
    wrongType(at, key, "an object");
    return nullptr;
}

const LayoutReader::Value* LayoutReader::array(const Value& object, const char* key,
                                               const std::string& at) const {
    const Value* value = find(object, key);
    if (!value) return nullptr;
    if (value->IsArray()) return value;
    wrongType(at, key, "an array");
    return nullptr;
}

// Looks at direct members only; nested objects need a call of their own with their own key list.
void LayoutReader::reportUnknownKeys(const Value& object, std::span<const std::string_view> known,
                                     const std::string& at) const {
    if (!object.IsObject()) return;
    for (const auto& member : object.GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            warn(at, "unknown key \"" + std::string(key) + "\" ignored");
        }
    }
}

}  // namespace engine::ui

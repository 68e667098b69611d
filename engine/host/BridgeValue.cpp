/*
 * Reads, compares and prints the values a bridge message carries. Each reader asks the variant for
 * its own kind and falls back to a neutral value, so callers need not check the kind first.
 * Comparing and printing recurse through nested maps, whose entries are values themselves.
 */
#include "engine/host/BridgeValue.h"

#include <cstdio>
#include <utility>

namespace engine {

BridgeValue::BridgeValue(BridgeValues map) : m_value(std::make_shared<const BridgeValues>(std::move(map))) {}

const std::string& BridgeValue::text() const {
    static const std::string empty;
    const auto* text = std::get_if<std::string>(&m_value);
    return text ? *text : empty;
}

int64_t BridgeValue::integer() const {
    const auto* integer = std::get_if<int64_t>(&m_value);
    return integer ? *integer : 0;
}

bool BridgeValue::boolean() const {
    const auto* value = std::get_if<bool>(&m_value);
    return value && *value;
}

const BridgeValues& BridgeValue::map() const {
    static const BridgeValues empty;
    const auto* map = std::get_if<std::shared_ptr<const BridgeValues>>(&m_value);
    return map ? **map : empty;
}

bool BridgeValue::operator==(const BridgeValue& other) const {
    // The variant's own comparison would compare the shared pointers, so equal maps built
    // separately would differ.
    if (isMap() || other.isMap()) return isMap() && other.isMap() && map() == other.map();
    // The kinds must match too: integer 1 and true are unequal.
    return m_value == other.m_value;
}

std::string BridgeValue::describe() const {
    if (isInteger()) return std::to_string(integer());
    if (isBool()) return boolean() ? "true" : "false";
    if (isMap()) {
        std::string out = "{";
        for (const auto& [key, value] : map()) {
            // A size above 1 means an entry already follows the brace.
            if (out.size() > 1) out += ", ";
            out += key + ": " + value.describe();
        }
        return out + "}";
    }
    std::string out = "\"";
    // Unsigned, so bytes from 0x80 up don't turn negative and UTF-8 text passes unchanged.
    for (unsigned char c : text()) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

const BridgeValue& valueOf(const BridgeValues& values, const std::string& key) {
    // Static, so the returned reference outlives the call; a found one lasts only as long as its
    // map entry.
    static const BridgeValue empty;
    auto found = values.find(key);
    return found == values.end() ? empty : found->second;
}

}  // namespace engine

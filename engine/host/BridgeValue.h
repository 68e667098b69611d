// One value carried by the host bridge: a text, an integer, a bool or a map of values (a phone
// host's answer may nest one).
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class BridgeValue;
// The values of one message or callback, by key.
using BridgeValues = std::map<std::string, BridgeValue>;

class BridgeValue {
public:
    BridgeValue() = default;  // the empty text
    BridgeValue(std::string text) : m_value(std::move(text)) {}
    // Without it a string literal would turn into a bool.
    BridgeValue(const char* text) : m_value(std::string(text ? text : "")) {}
    BridgeValue(bool value) : m_value(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) BridgeValue(T value) : m_value(static_cast<int64_t>(value)) {}
    // A nested map; copies of the value share it (it never changes).
    BridgeValue(BridgeValues map);

    bool isText() const { return std::holds_alternative<std::string>(m_value); }
    bool isInteger() const { return std::holds_alternative<int64_t>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isMap() const { return std::holds_alternative<std::shared_ptr<const BridgeValues>>(m_value); }

    // The value read as one kind: the empty text, 0 or false when it holds another kind.
    const std::string& text() const;
    int64_t integer() const;
    bool boolean() const;
    // The empty map when it holds another kind.
    const BridgeValues& map() const;

    // One line for the log: a text quoted (control characters escaped), an integer, true or false,
    // a map as {key: value, ...}.
    std::string describe() const;

    // Maps compare by their contents.
    bool operator==(const BridgeValue& other) const;

private:
    std::variant<std::string, int64_t, bool, std::shared_ptr<const BridgeValues>> m_value;
};

// The value under `key`; the empty text when there is none.
const BridgeValue& valueOf(const BridgeValues& values, const std::string& key);

}  // namespace engine

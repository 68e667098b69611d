// Reads the values of layout files (docs/layout-format.md) out of RapidJSON objects, logging
// what it cannot use. Only LayoutLoader needs it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "engine/base/Types.h"

namespace engine::ui {

class LayoutReader {
public:
    using Value = rapidjson::Value;

    // `what` names the layout in the log.
    explicit LayoutReader(std::string what) : m_what(std::move(what)) {}

    // Each reads the key of an object: nothing when it is absent, and nothing (logged) when the
    // value has the wrong type. `at` names the widget in the log.
    std::optional<bool> boolean(const Value& object, const char* key, const std::string& at) const;
    std::optional<int> integer(const Value& object, const char* key, const std::string& at) const;
    std::optional<float> number(const Value& object, const char* key, const std::string& at) const;
    std::optional<std::string> string(const Value& object, const char* key, const std::string& at) const;
    // [x, y]
    std::optional<Vec2> pair(const Value& object, const char* key, const std::string& at) const;
    // [x, y, width, height]
    std::optional<Rect> rect(const Value& object, const char* key, const std::string& at) const;
    // "#rrggbb" or [r, g, b], channels 0 to 255.
    std::optional<Color3B> color(const Value& object, const char* key, const std::string& at) const;
    // A 0 to 255 integer, clamped.
    std::optional<uint8_t> byte(const Value& object, const char* key, const std::string& at) const;
    // The index of the value in `names`.
    std::optional<size_t> choice(const Value& object, const char* key,
                                 std::span<const std::string_view> names, const std::string& at) const;
    const Value* object(const Value& object, const char* key, const std::string& at) const;
    const Value* array(const Value& object, const char* key, const std::string& at) const;

    // Logs every key of the object that is not in `known`.
    void reportUnknownKeys(const Value& object, std::span<const std::string_view> known,
                           const std::string& at) const;

    void warn(const std::string& at, const std::string& message) const;

private:
    const Value* find(const Value& object, const char* key) const;
    void wrongType(const std::string& at, const char* key, const char* expected) const;

    std::string m_what;
};

}  // namespace engine::ui
